flight 1 theatre 1 mission 1
1 pos 1495.00 12.35 40.00 speed 0.00 health 100.00 fuel 4997.67 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
2 pos 1495.00 12.54 39.99 speed 0.00 health 100.00 fuel 5000.00 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
3 pos 1495.00 12.54 39.99 speed 0.00 health 100.00 fuel 5000.00 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
4 pos 1495.00 12.54 39.99 speed 0.00 health 100.00 fuel 5000.00 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
5 pos 1494.53 12.54 29.34 speed 6.88 health 100.00 fuel 4997.82 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
6 pos 1493.25 12.54 22.05 speed 7.97 health 100.00 fuel 4990.61 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
7 pos 1491.74 12.54 13.51 speed 9.33 health 100.00 fuel 4981.88 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
8 pos 1490.00 12.63 3.67 speed 10.58 health 100.00 fuel 4973.13 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
9 pos 1488.13 12.89 -6.97 speed 11.74 health 100.00 fuel 4964.68 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
10 pos 1485.98 13.34 -19.13 speed 12.93 health 100.00 fuel 4955.94 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
11 pos 1483.64 13.95 -32.44 speed 14.07 health 100.00 fuel 4947.19 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
12 pos 1481.10 14.70 -46.83 speed 15.16 health 100.00 fuel 4938.45 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
13 pos 1478.40 14.89 -62.16 speed 15.46 health 100.00 fuel 4929.70 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
14 pos 1475.86 11.60 -76.57 speed 14.87 health 100.00 fuel 4920.96 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
15 pos 1473.57 4.74 -89.54 speed 14.92 health 100.00 fuel 4912.21 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
16 pos 1472.66 0.66 -94.69 speed 15.01 health 100.00 fuel 4908.13 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
17 pos 1472.66 0.66 -94.69 speed 15.01 health 100.00 fuel 4908.13 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
18 pos 1472.66 0.66 -94.69 speed 15.01 health 100.00 fuel 4908.13 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
19 pos 1472.66 0.66 -94.69 speed 15.01 health 100.00 fuel 4908.13 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
20 pos 1472.66 0.66 -94.69 speed 15.01 health 100.00 fuel 4908.13 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
21 pos 1472.66 0.66 -94.69 speed 15.01 health 100.00 fuel 4908.13 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
22 pos 1472.66 0.66 -94.69 speed 15.01 health 100.00 fuel 4908.13 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
