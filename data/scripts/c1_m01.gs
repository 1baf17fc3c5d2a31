# The first demo mission's world: the demo world file that the build writes
# from worlds\demo (ground, towers, the carrier "acarrier_01" with its jet
# "pilotjet_00", "world1", "camera1", "camera2", "window1", "display"), its
# textures from the texture library beside it, and the main camera behind
# the jet on the deck and to its left, looking down onto it. The soils the
# world's materials keep by index are loaded as the world's script had them.
LoadSoils soils.qrd
SetTextureDirectory qbd
KelvoReadQBDFile qbd\demo.qbd
FindNode camera1
CameraSetTranslate 1490 20.2 69.3
CameraSetRotate -0.2529 -0.169 0
