# The instant-action sortie of the first theatre: the demo world file as the
# first mission builds it (see c1_m01.gs), with the first mission's camera.
LoadSoils soils.qrd
SetTextureDirectory qbd
KelvoReadQBDFile qbd\demo.qbd
FindNode camera1
CameraSetTranslate 1481.7 16.2 22.04
CameraSetRotate -0.1422 -2.504 0
