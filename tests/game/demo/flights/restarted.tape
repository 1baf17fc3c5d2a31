flight 1 theatre 1 mission 1
1 pos 1495.00 12.35 40.00 speed 0.00 health 100.00 fuel 4997.67 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
2 pos 1495.00 12.54 39.99 speed 0.00 health 100.00 fuel 5000.00 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
3 pos 1495.00 12.54 39.99 speed 0.00 health 100.00 fuel 5000.00 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
4 pos 1495.00 12.54 39.99 speed 0.00 health 100.00 fuel 5000.00 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
5 pos 1494.53 12.54 29.34 speed 6.88 health 100.00 fuel 4997.82 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
6 pos 1493.25 12.54 22.05 speed 7.97 health 100.00 fuel 4990.61 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
7 pos 1491.74 12.54 13.51 speed 9.33 health 100.00 fuel 4981.88 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
8 pos 1490.00 12.63 3.67 speed 10.58 health 100.00 fuel 4973.13 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
flight 2 theatre 1 mission 1
1 pos 1495.00 12.35 40.00 speed 0.00 health 100.00 fuel 4997.67 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
2 pos 1495.00 12.54 39.99 speed 0.00 health 100.00 fuel 5000.00 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
3 pos 1495.00 12.54 39.99 speed 0.00 health 100.00 fuel 5000.00 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
4 pos 1495.00 12.54 39.99 speed 0.00 health 100.00 fuel 5000.00 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
5 pos 1494.53 12.54 29.34 speed 6.88 health 100.00 fuel 4997.82 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
6 pos 1493.25 12.54 22.05 speed 7.97 health 100.00 fuel 4990.61 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
7 pos 1491.74 12.54 13.50 speed 9.35 health 100.00 fuel 4981.88 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
8 pos 1489.99 12.54 3.59 speed 10.75 health 100.00 fuel 4973.13 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
9 pos 1488.07 12.53 -7.31 speed 12.11 health 100.00 fuel 4964.68 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
10 pos 1485.83 12.26 -20.00 speed 13.57 health 100.00 fuel 4955.94 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
11 pos 1485.81 12.26 -20.12 speed 13.60 health 100.00 fuel 4955.64 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
12 pos 1485.81 12.26 -20.12 speed 13.60 health 100.00 fuel 4955.64 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
13 pos 1485.81 12.26 -20.12 speed 13.60 health 100.00 fuel 4955.64 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
14 pos 1485.81 12.26 -20.12 speed 13.60 health 100.00 fuel 4955.64 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
15 pos 1485.81 12.26 -20.12 speed 13.60 health 100.00 fuel 4955.64 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
16 pos 1485.81 12.26 -20.12 speed 13.60 health 100.00 fuel 4955.64 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
17 pos 1485.81 12.26 -20.12 speed 13.60 health 100.00 fuel 4955.64 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
