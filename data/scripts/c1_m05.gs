# The second demo mission's world: the demo world file as the first mission
# builds it (see c1_m01.gs), the main camera ahead of the jet on the deck,
# a little higher and further out.
LoadSoils soils.qrd
SetTextureDirectory qbd
KelvoReadQBDFile qbd\demo.qbd
FindNode camera1
CameraSetTranslate 1478.0 20.0 18.0
CameraSetRotate -0.1422 -2.504 0
