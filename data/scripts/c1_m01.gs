# The first demo mission's world: the demo world file that the build writes
# from worlds\demo (ground, towers, the carrier "acarrier_01" with its jet
# "pilotjet_00", "world1", "camera1", "camera2", "window1", "display"), its
# textures from the texture library beside it, and the main camera ahead of
# the jet on the deck and to its left, looking back at it. The soils the
# world's materials keep by index are loaded as the world's script had them.
LoadSoils soils.qrd
SetTextureDirectory qbd
KelvoReadQBDFile qbd\demo.qbd
FindNode camera1
CameraSetTranslate 1481.7 16.2 22.04
CameraSetRotate -0.1422 -2.504 0
