# The first demo mission's world: the demo world file that the build writes
# from worlds\demo (ground, towers, the carrier "acarrier_01" with its jet
# "pilotjet_00", "world1", "camera1", "camera2", "window1", "display"), its
# textures from the texture library beside it, and the main camera where the
# flight starts, 45 units up south of the towers, looking west and a little down.
SetTextureDirectory qbd
KelvoReadQBDFile qbd\demo.qbd
FindNode camera1
CameraSetTranslate 0 45 1100
CameraSetRotate -0.1047198 -1.5707963 0
