flight 1 theatre 1 mission 1
1 pos 1494.87 12.66 39.27 speed 2.74 health 100.00 fuel 4997.67 ammo wep_01=600 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
2 pos 1493.94 12.66 33.98 speed 6.39 health 100.00 fuel 4992.35 ammo wep_01=597 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
3 pos 1492.74 12.67 27.21 speed 7.40 health 100.00 fuel 4985.23 ammo wep_01=589 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
4 pos 1491.51 13.10 20.23 speed 7.20 health 100.00 fuel 4976.51 ammo wep_01=583 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
5 pos 1490.17 13.84 12.58 speed 8.35 health 100.00 fuel 4967.76 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
6 pos 1488.63 14.83 3.88 speed 9.39 health 100.00 fuel 4959.02 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
7 pos 1486.96 16.33 -5.60 speed 9.91 health 100.00 fuel 4950.27 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
8 pos 1485.29 18.87 -15.05 speed 9.93 health 100.00 fuel 4941.53 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
9 pos 1483.75 22.32 -23.82 speed 9.84 health 100.00 fuel 4933.08 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
10 pos 1482.24 26.83 -32.37 speed 9.84 health 100.00 fuel 4924.33 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
11 pos 1480.72 31.92 -41.01 speed 10.44 health 100.00 fuel 4915.59 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
12 pos 1479.10 37.41 -50.16 speed 11.13 health 100.00 fuel 4906.84 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
13 pos 1477.38 43.27 -59.93 speed 11.90 health 100.00 fuel 4898.10 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
14 pos 1475.53 49.46 -70.42 speed 12.72 health 100.00 fuel 4889.35 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
15 pos 1473.54 55.89 -81.73 speed 13.58 health 100.00 fuel 4880.60 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
16 pos 1471.36 62.09 -94.09 speed 14.39 health 100.00 fuel 4871.86 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
17 pos 1468.97 67.57 -107.63 speed 15.19 health 100.00 fuel 4863.11 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
18 pos 1466.37 72.02 -122.34 speed 15.97 health 100.00 fuel 4854.37 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
19 pos 1463.60 75.11 -138.16 speed 16.73 health 100.00 fuel 4845.62 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
20 pos 1460.76 76.85 -155.02 speed 17.63 health 100.00 fuel 4836.88 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
21 pos 1457.80 78.10 -172.81 speed 18.47 health 100.00 fuel 4828.13 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
22 pos 1454.71 79.21 -191.36 speed 19.14 health 100.00 fuel 4819.39 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
23 pos 1451.45 80.50 -211.04 speed 19.28 health 100.00 fuel 4810.35 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
24 pos 1448.80 83.42 -228.38 speed 16.94 health 100.00 fuel 4801.61 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
25 pos 1446.50 87.50 -244.75 speed 17.17 health 100.00 fuel 4792.86 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
26 pos 1444.20 91.83 -261.39 speed 17.54 health 100.00 fuel 4784.12 ammo wep_01=579 wep_04=7 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
27 pos 1441.84 96.31 -278.43 speed 18.01 health 100.00 fuel 4775.37 ammo wep_01=579 wep_04=7 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
28 pos 1439.31 100.74 -296.00 speed 18.54 health 100.00 fuel 4766.63 ammo wep_01=579 wep_04=7 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
29 pos 1436.33 104.68 -314.14 speed 19.06 health 100.00 fuel 4757.88 ammo wep_01=579 wep_04=7 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
30 pos 1433.13 108.53 -332.80 speed 19.56 health 100.00 fuel 4749.14 ammo wep_01=579 wep_04=6 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
31 pos 1429.78 112.35 -351.92 speed 20.00 health 100.00 fuel 4740.39 ammo wep_01=579 wep_04=6 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
32 pos 1426.33 116.15 -371.47 speed 20.39 health 100.00 fuel 4731.65 ammo wep_01=579 wep_04=6 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
33 pos 1422.90 119.98 -391.36 speed 20.67 health 100.00 fuel 4722.90 ammo wep_01=579 wep_04=6 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
34 pos 1420.77 124.15 -410.68 speed 18.92 health 100.00 fuel 4714.16 ammo wep_01=579 wep_04=5 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
35 pos 1420.34 128.80 -429.00 speed 19.01 health 100.00 fuel 4705.41 ammo wep_01=579 wep_04=5 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
36 pos 1420.12 133.59 -447.53 speed 19.26 health 100.00 fuel 4696.67 ammo wep_01=579 wep_04=5 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
37 pos 1420.07 138.48 -466.28 speed 19.48 health 100.00 fuel 4687.92 ammo wep_01=579 wep_04=5 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
38 pos 1420.24 143.48 -485.21 speed 19.67 health 100.00 fuel 4679.18 ammo wep_01=579 wep_04=4 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
39 pos 1420.66 148.59 -504.27 speed 19.79 health 100.00 fuel 4670.43 ammo wep_01=579 wep_04=4 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
40 pos 1421.53 153.87 -523.35 speed 19.82 health 100.00 fuel 4661.69 ammo wep_01=579 wep_04=4 wep_05=4 wep_06=2 target "Enemy fighter" 0.22 objectives 1:awake 2:awake 3:awake 4:dormant
41 pos 1423.07 159.37 -542.26 speed 19.65 health 100.00 fuel 4652.94 ammo wep_01=579 wep_04=4 wep_05=4 wep_06=2 target "Enemy fighter" 0.22 objectives 1:awake 2:awake 3:awake 4:dormant
42 pos 1425.65 165.26 -560.53 speed 19.03 health 100.00 fuel 4644.20 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 0.22 objectives 1:awake 2:awake 3:awake 4:dormant
43 pos 1429.58 171.70 -577.13 speed 17.27 health 100.00 fuel 4635.45 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
44 pos 1434.65 177.67 -588.90 speed 12.13 health 100.00 fuel 4626.71 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
45 pos 1440.71 183.13 -597.67 speed 11.96 health 100.00 fuel 4617.96 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
46 pos 1447.72 188.71 -605.64 speed 12.03 health 100.00 fuel 4609.21 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
47 pos 1455.62 194.35 -612.77 speed 12.08 health 100.00 fuel 4600.47 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
48 pos 1464.37 200.01 -618.94 speed 12.14 health 100.00 fuel 4591.72 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
49 pos 1473.87 205.61 -624.06 speed 12.20 health 100.00 fuel 4582.98 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
50 pos 1484.06 211.08 -628.03 speed 12.27 health 100.00 fuel 4574.23 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
51 pos 1494.86 216.33 -630.74 speed 12.36 health 100.00 fuel 4565.49 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
52 pos 1506.16 221.28 -632.12 speed 12.48 health 100.00 fuel 4556.74 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
53 pos 1517.85 225.81 -632.07 speed 12.62 health 100.00 fuel 4548.00 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
54 pos 1529.80 229.79 -630.49 speed 12.78 health 100.00 fuel 4539.25 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
55 pos 1541.83 233.08 -627.32 speed 12.96 health 100.00 fuel 4530.51 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
56 pos 1553.70 235.52 -622.48 speed 13.15 health 100.00 fuel 4521.76 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
57 pos 1565.13 236.95 -615.96 speed 13.34 health 100.00 fuel 4513.02 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
58 pos 1575.79 237.23 -607.81 speed 13.52 health 100.00 fuel 4504.27 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
59 pos 1585.30 236.23 -598.17 speed 13.67 health 100.00 fuel 4495.53 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
60 pos 1593.29 233.87 -587.27 speed 13.80 health 100.00 fuel 4486.78 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
61 pos 1599.41 230.15 -575.43 speed 13.89 health 100.00 fuel 4478.04 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
62 pos 1603.37 225.13 -563.09 speed 13.95 health 100.00 fuel 4469.29 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
63 pos 1604.98 218.95 -550.68 speed 13.98 health 100.00 fuel 4460.55 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
64 pos 1604.19 211.84 -538.70 speed 13.98 health 100.00 fuel 4451.80 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
65 pos 1601.02 204.05 -527.58 speed 13.94 health 100.00 fuel 4443.06 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
66 pos 1595.65 195.86 -517.72 speed 13.88 health 100.00 fuel 4434.31 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
67 pos 1588.32 187.58 -509.44 speed 13.78 health 100.00 fuel 4425.57 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
68 pos 1579.35 179.49 -502.96 speed 13.67 health 100.00 fuel 4416.82 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
69 pos 1569.09 171.81 -498.41 speed 13.55 health 100.00 fuel 4408.08 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
70 pos 1557.90 164.76 -495.83 speed 13.43 health 100.00 fuel 4399.33 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
71 pos 1546.14 158.48 -495.18 speed 13.30 health 100.00 fuel 4390.59 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
72 pos 1534.13 153.09 -496.38 speed 13.17 health 100.00 fuel 4381.84 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
73 pos 1522.17 148.64 -499.30 speed 13.05 health 100.00 fuel 4373.10 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
74 pos 1510.50 145.18 -503.80 speed 12.92 health 100.00 fuel 4364.35 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
75 pos 1499.35 142.70 -509.69 speed 12.81 health 100.00 fuel 4355.61 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
76 pos 1488.89 141.19 -516.80 speed 12.70 health 100.00 fuel 4346.86 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
77 pos 1479.26 140.62 -524.97 speed 12.60 health 100.00 fuel 4338.12 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
78 pos 1470.59 140.91 -534.02 speed 12.51 health 100.00 fuel 4329.37 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
79 pos 1462.97 142.00 -543.82 speed 12.44 health 100.00 fuel 4320.63 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
80 pos 1456.30 143.81 -554.25 speed 12.52 health 100.00 fuel 4311.88 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
81 pos 1450.57 146.48 -564.89 speed 12.28 health 100.00 fuel 4303.14 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
82 pos 1445.72 150.04 -575.48 speed 12.09 health 100.00 fuel 4294.39 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
83 pos 1441.70 154.40 -585.91 speed 11.93 health 100.00 fuel 4285.65 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
84 pos 1438.41 159.44 -596.18 speed 11.97 health 100.00 fuel 4276.90 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
85 pos 1435.66 164.92 -606.63 speed 12.23 health 100.00 fuel 4268.16 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
86 pos 1433.94 170.52 -617.45 speed 12.42 health 100.00 fuel 4259.41 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
87 pos 1433.46 175.77 -628.89 speed 12.79 health 100.00 fuel 4250.67 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
88 pos 1434.16 180.20 -641.11 speed 13.28 health 100.00 fuel 4241.92 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
89 pos 1435.97 183.25 -654.18 speed 13.82 health 100.00 fuel 4233.17 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
90 pos 1438.71 184.33 -667.95 speed 14.35 health 100.00 fuel 4224.43 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
91 pos 1442.12 182.82 -682.01 speed 14.76 health 100.00 fuel 4215.68 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
92 pos 1445.78 178.32 -695.71 speed 15.02 health 100.00 fuel 4206.94 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
93 pos 1449.25 170.76 -708.26 speed 15.13 health 100.00 fuel 4198.19 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
94 pos 1452.10 160.45 -718.93 speed 15.14 health 100.00 fuel 4189.45 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
95 pos 1454.03 147.92 -727.14 speed 15.11 health 100.00 fuel 4180.70 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
96 pos 1454.85 133.91 -732.53 speed 15.03 health 100.00 fuel 4171.96 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
97 pos 1454.50 119.17 -734.95 speed 14.90 health 100.00 fuel 4163.21 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
98 pos 1453.02 104.47 -734.43 speed 14.72 health 100.00 fuel 4154.47 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
99 pos 1450.53 90.45 -731.19 speed 14.52 health 100.00 fuel 4145.72 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
100 pos 1447.22 77.63 -725.55 speed 14.32 health 100.00 fuel 4136.98 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
101 pos 1443.35 66.53 -717.92 speed 13.65 health 100.00 fuel 4128.23 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
102 pos 1439.17 57.29 -708.69 speed 13.83 health 100.00 fuel 4119.49 ammo wep_01=579 wep_04=2 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
103 pos 1434.82 49.80 -698.23 speed 12.90 health 100.00 fuel 4110.74 ammo wep_01=579 wep_04=2 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
104 pos 1431.01 45.24 -687.83 speed 11.41 health 100.00 fuel 4102.00 ammo wep_01=579 wep_04=2 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
105 pos 1427.71 42.86 -677.51 speed 10.88 health 100.00 fuel 4093.25 ammo wep_01=561 wep_04=2 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
106 pos 1424.78 42.13 -667.17 speed 10.80 health 100.00 fuel 4084.50 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target "Enemy fighter" 0.76 objectives 1:awake 2:awake 3:awake 4:dormant
107 pos 1422.01 42.50 -656.44 speed 11.45 health 100.00 fuel 4075.75 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
108 pos 1419.10 43.44 -644.92 speed 12.36 health 100.00 fuel 4066.99 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
109 pos 1415.73 45.01 -632.86 speed 12.74 health 100.00 fuel 4058.24 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
110 pos 1411.34 47.47 -621.16 speed 12.76 health 100.00 fuel 4049.49 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
111 pos 1405.66 50.62 -610.18 speed 12.77 health 100.00 fuel 4040.74 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
112 pos 1398.66 54.24 -600.14 speed 12.79 health 100.00 fuel 4031.98 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
113 pos 1390.39 58.21 -591.21 speed 12.82 health 100.00 fuel 4023.23 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
114 pos 1380.99 62.41 -583.57 speed 12.85 health 100.00 fuel 4014.48 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
115 pos 1370.59 66.75 -577.38 speed 12.88 health 100.00 fuel 4005.73 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
116 pos 1359.38 71.15 -572.78 speed 12.92 health 100.00 fuel 3996.97 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
117 pos 1347.56 75.53 -569.89 speed 12.96 health 100.00 fuel 3988.22 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target none objectives 1:awake 2:awake 3:awake 4:dormant
118 pos 1335.37 79.82 -568.81 speed 13.00 health 100.00 fuel 3979.47 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
119 pos 1323.05 83.95 -569.60 speed 13.05 health 100.00 fuel 3970.72 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=2 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
120 pos 1310.88 87.84 -572.30 speed 13.10 health 100.00 fuel 3961.96 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=1 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
121 pos 1299.11 91.46 -576.89 speed 13.27 health 100.00 fuel 3953.21 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=1 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
122 pos 1287.24 95.06 -582.67 speed 14.08 health 100.00 fuel 3944.46 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=1 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
123 pos 1274.81 98.85 -589.08 speed 14.86 health 100.00 fuel 3935.71 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=1 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
124 pos 1261.89 102.82 -596.06 speed 15.54 health 100.00 fuel 3926.95 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=0 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
125 pos 1248.55 106.96 -603.59 speed 16.15 health 100.00 fuel 3918.20 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=0 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
126 pos 1234.90 111.24 -611.67 speed 16.69 health 100.00 fuel 3909.45 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=0 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
127 pos 1220.99 115.65 -620.28 speed 17.16 health 100.00 fuel 3900.70 ammo wep_01=548 wep_04=1 wep_05=4 wep_06=0 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
128 pos 1206.93 120.18 -629.43 speed 17.56 health 100.00 fuel 3891.94 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
129 pos 1192.79 124.80 -639.09 speed 17.91 health 100.00 fuel 3883.19 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
130 pos 1178.59 129.52 -649.23 speed 18.22 health 100.00 fuel 3874.44 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
131 pos 1164.32 134.31 -659.77 speed 18.53 health 100.00 fuel 3865.69 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
132 pos 1149.96 139.19 -670.68 speed 18.82 health 100.00 fuel 3856.93 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
133 pos 1135.54 144.13 -681.96 speed 19.10 health 100.00 fuel 3848.18 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
134 pos 1121.07 149.14 -693.59 speed 19.35 health 100.00 fuel 3839.43 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
135 pos 1106.56 154.20 -705.56 speed 19.60 health 100.00 fuel 3830.68 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
136 pos 1092.72 159.18 -717.44 speed 19.28 health 100.00 fuel 3823.27 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
137 pos 1079.78 164.90 -729.41 speed 17.83 health 100.00 fuel 3817.84 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
138 pos 1068.23 170.65 -738.49 speed 13.42 health 100.00 fuel 3812.84 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
139 pos 1057.46 175.00 -743.77 speed 12.50 health 100.00 fuel 3807.84 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
140 pos 1046.20 178.54 -747.61 speed 12.38 health 100.00 fuel 3802.84 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
141 pos 1034.43 181.25 -750.30 speed 12.41 health 100.00 fuel 3797.83 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
142 pos 1022.19 183.08 -751.88 speed 12.57 health 100.00 fuel 3792.83 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
143 pos 1009.52 184.09 -752.44 speed 12.90 health 100.00 fuel 3787.83 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
144 pos 996.39 184.46 -752.19 speed 13.37 health 100.00 fuel 3782.83 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
145 pos 982.77 184.51 -751.49 speed 13.88 health 100.00 fuel 3777.82 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
146 pos 968.67 184.51 -750.66 speed 14.35 health 100.00 fuel 3772.85 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
147 pos 954.14 184.43 -749.73 speed 14.73 health 100.00 fuel 3768.59 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
148 pos 939.30 184.06 -748.65 speed 15.02 health 100.00 fuel 3765.13 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
149 pos 924.24 183.17 -747.35 speed 15.25 health 100.00 fuel 3762.22 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
150 pos 909.00 182.05 -745.95 speed 15.43 health 100.00 fuel 3759.52 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
151 pos 893.62 180.79 -744.49 speed 15.56 health 100.00 fuel 3756.95 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
152 pos 878.13 179.41 -742.96 speed 15.67 health 100.00 fuel 3754.45 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
153 pos 862.58 177.91 -741.38 speed 15.75 health 100.00 fuel 3751.95 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
154 pos 846.96 176.32 -739.73 speed 15.81 health 100.00 fuel 3749.45 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
155 pos 831.31 174.66 -738.04 speed 15.84 health 100.00 fuel 3746.96 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
156 pos 815.65 172.95 -736.28 speed 15.87 health 100.00 fuel 3744.32 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
157 pos 799.97 171.21 -734.48 speed 15.89 health 100.00 fuel 3741.56 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
158 pos 784.29 169.45 -732.62 speed 15.90 health 100.00 fuel 3738.69 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
159 pos 768.60 167.68 -730.71 speed 15.91 health 100.00 fuel 3735.68 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
160 pos 752.90 165.92 -728.74 speed 15.92 health 100.00 fuel 3732.58 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
161 pos 737.20 164.18 -726.71 speed 15.93 health 100.00 fuel 3729.42 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
162 pos 721.50 162.46 -724.62 speed 15.93 health 100.00 fuel 3726.25 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
163 pos 705.80 160.76 -722.48 speed 15.94 health 100.00 fuel 3723.01 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
164 pos 690.10 159.09 -720.28 speed 15.95 health 100.00 fuel 3719.68 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
165 pos 674.38 157.45 -718.02 speed 15.96 health 100.00 fuel 3716.34 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
166 pos 658.67 155.84 -715.71 speed 15.96 health 100.00 fuel 3712.89 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
167 pos 642.97 154.30 -713.33 speed 15.96 health 100.00 fuel 3709.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
168 pos 627.27 152.84 -710.90 speed 15.95 health 100.00 fuel 3705.05 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
169 pos 611.60 151.63 -708.37 speed 15.88 health 100.00 fuel 3700.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
170 pos 595.97 150.77 -705.74 speed 15.88 health 100.00 fuel 3695.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
171 pos 580.32 150.14 -703.07 speed 15.90 health 100.00 fuel 3690.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
172 pos 564.64 149.67 -700.38 speed 15.94 health 100.00 fuel 3685.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
173 pos 548.92 149.33 -697.68 speed 15.97 health 100.00 fuel 3680.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
174 pos 533.17 149.12 -694.99 speed 15.99 health 100.00 fuel 3675.19 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
175 pos 517.40 149.02 -692.31 speed 16.00 health 100.00 fuel 3670.35 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
176 pos 501.62 149.03 -689.64 speed 16.01 health 100.00 fuel 3665.54 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
177 pos 485.83 149.14 -686.98 speed 16.02 health 100.00 fuel 3660.87 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
178 pos 470.03 149.33 -684.34 speed 16.03 health 100.00 fuel 3656.36 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
179 pos 454.22 149.58 -681.70 speed 16.03 health 100.00 fuel 3652.07 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
180 pos 438.41 149.87 -679.07 speed 16.03 health 100.00 fuel 3647.97 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
181 pos 422.59 150.18 -676.45 speed 16.04 health 100.00 fuel 3644.10 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
182 pos 406.77 150.49 -673.84 speed 16.04 health 100.00 fuel 3640.46 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
183 pos 390.94 150.77 -671.23 speed 16.04 health 100.00 fuel 3637.02 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
184 pos 375.12 151.01 -668.62 speed 16.04 health 100.00 fuel 3633.77 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
185 pos 359.28 151.19 -666.02 speed 16.04 health 100.00 fuel 3630.64 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
186 pos 343.46 151.31 -663.42 speed 16.04 health 100.00 fuel 3627.64 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
187 pos 327.62 151.35 -660.83 speed 16.05 health 100.00 fuel 3624.64 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
188 pos 311.78 151.32 -658.23 speed 16.05 health 100.00 fuel 3621.71 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
189 pos 295.95 151.22 -655.64 speed 16.03 health 100.00 fuel 3618.88 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
190 pos 280.15 151.06 -653.06 speed 16.01 health 100.00 fuel 3615.99 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
191 pos 264.35 150.85 -650.48 speed 16.00 health 100.00 fuel 3612.98 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
192 pos 248.57 150.61 -647.90 speed 15.99 health 100.00 fuel 3609.86 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
193 pos 232.80 150.33 -645.32 speed 15.98 health 100.00 fuel 3606.58 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
194 pos 217.03 150.05 -642.75 speed 15.98 health 100.00 fuel 3603.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
195 pos 201.27 149.78 -640.18 speed 15.97 health 100.00 fuel 3599.52 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
196 pos 185.51 149.52 -637.61 speed 15.97 health 100.00 fuel 3595.74 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
197 pos 169.75 149.31 -635.04 speed 15.97 health 100.00 fuel 3591.81 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
198 pos 154.00 149.14 -632.47 speed 15.96 health 100.00 fuel 3587.76 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
199 pos 138.25 149.02 -629.90 speed 15.96 health 100.00 fuel 3583.60 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
200 pos 122.50 148.97 -627.34 speed 15.95 health 100.00 fuel 3579.43 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
201 pos 106.76 148.97 -624.77 speed 15.94 health 100.00 fuel 3575.26 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
202 pos 91.02 149.04 -622.21 speed 15.94 health 100.00 fuel 3571.09 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
203 pos 75.29 149.15 -619.65 speed 15.94 health 100.00 fuel 3566.93 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
204 pos 59.55 149.31 -617.08 speed 15.95 health 100.00 fuel 3562.76 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
205 pos 43.80 149.51 -614.52 speed 15.98 health 100.00 fuel 3558.64 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
206 pos 28.02 149.73 -611.95 speed 15.99 health 100.00 fuel 3554.68 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
207 pos 12.23 149.95 -609.38 speed 16.01 health 100.00 fuel 3550.86 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
208 pos -3.57 150.18 -606.80 speed 16.02 health 100.00 fuel 3547.19 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
209 pos -19.38 150.39 -604.23 speed 16.02 health 100.00 fuel 3543.67 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
210 pos -35.19 150.57 -601.65 speed 16.02 health 100.00 fuel 3540.28 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
211 pos -51.01 150.71 -599.08 speed 16.03 health 100.00 fuel 3536.95 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
212 pos -66.83 150.80 -596.50 speed 16.03 health 100.00 fuel 3533.78 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
213 pos -82.65 150.85 -593.93 speed 16.03 health 100.00 fuel 3530.61 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
214 pos -98.48 150.85 -591.35 speed 16.03 health 100.00 fuel 3527.45 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
215 pos -114.30 150.79 -588.77 speed 16.04 health 100.00 fuel 3524.29 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
216 pos -130.13 150.70 -586.20 speed 16.03 health 100.00 fuel 3521.12 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
217 pos -145.94 150.56 -583.62 speed 16.02 health 100.00 fuel 3517.96 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
218 pos -161.74 150.40 -581.05 speed 16.00 health 100.00 fuel 3514.73 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
219 pos -177.53 150.22 -578.48 speed 15.99 health 100.00 fuel 3511.40 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
220 pos -193.31 150.03 -575.91 speed 15.99 health 100.00 fuel 3507.92 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
221 pos -209.08 149.85 -573.34 speed 15.98 health 100.00 fuel 3504.34 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
222 pos -224.85 149.68 -570.78 speed 15.97 health 100.00 fuel 3500.67 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
223 pos -240.61 149.53 -568.21 speed 15.97 health 100.00 fuel 3496.84 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
224 pos -256.37 149.42 -565.64 speed 15.96 health 100.00 fuel 3492.97 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
225 pos -272.13 149.34 -563.08 speed 15.97 health 100.00 fuel 3488.98 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
226 pos -287.89 149.30 -560.51 speed 15.97 health 100.00 fuel 3484.98 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
227 pos -303.64 149.30 -557.95 speed 15.96 health 100.00 fuel 3480.98 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
228 pos -319.40 149.34 -555.38 speed 15.96 health 100.00 fuel 3476.98 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
229 pos -335.15 149.42 -552.82 speed 15.96 health 100.00 fuel 3472.98 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
230 pos -350.91 149.53 -550.25 speed 15.97 health 100.00 fuel 3468.98 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
231 pos -366.68 149.66 -547.68 speed 15.99 health 100.00 fuel 3464.98 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
232 pos -382.47 149.81 -545.11 speed 16.00 health 100.00 fuel 3461.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
233 pos -398.27 149.97 -542.54 speed 16.01 health 100.00 fuel 3457.37 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
234 pos -414.07 150.12 -539.97 speed 16.02 health 100.00 fuel 3453.70 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
235 pos -429.89 150.27 -537.39 speed 16.02 health 100.00 fuel 3450.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
236 pos -445.70 150.39 -534.82 speed 16.03 health 100.00 fuel 3446.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
237 pos -461.53 150.49 -532.24 speed 16.03 health 100.00 fuel 3443.26 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
238 pos -477.35 150.55 -529.67 speed 16.03 health 100.00 fuel 3439.93 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
239 pos -493.17 150.58 -527.09 speed 16.03 health 100.00 fuel 3436.60 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
240 pos -509.00 150.58 -524.51 speed 16.04 health 100.00 fuel 3433.27 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
241 pos -524.83 150.54 -521.93 speed 16.04 health 100.00 fuel 3429.93 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
242 pos -540.67 150.48 -519.36 speed 16.04 health 100.00 fuel 3426.60 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
243 pos -556.50 150.38 -516.78 speed 16.04 health 100.00 fuel 3423.27 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
244 pos -572.32 150.27 -514.20 speed 16.02 health 100.00 fuel 3419.94 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
245 pos -588.12 150.15 -511.63 speed 16.01 health 100.00 fuel 3416.55 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
246 pos -603.92 150.02 -509.06 speed 16.00 health 100.00 fuel 3413.05 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
247 pos -619.70 149.89 -506.49 speed 15.99 health 100.00 fuel 3409.48 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
248 pos -635.47 149.77 -503.92 speed 15.98 health 100.00 fuel 3405.81 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
249 pos -651.24 149.67 -501.35 speed 15.97 health 100.00 fuel 3402.10 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
250 pos -667.01 149.59 -498.79 speed 15.98 health 100.00 fuel 3398.27 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
251 pos -682.77 149.54 -496.22 speed 15.97 health 100.00 fuel 3394.44 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
252 pos -698.53 149.51 -493.65 speed 15.96 health 100.00 fuel 3390.61 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
253 pos -714.28 149.52 -491.09 speed 15.95 health 100.00 fuel 3386.78 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
254 pos -730.02 149.54 -488.53 speed 15.94 health 100.00 fuel 3382.95 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
255 pos -745.75 149.60 -485.97 speed 15.94 health 100.00 fuel 3379.12 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
256 pos -761.49 149.67 -483.40 speed 15.94 health 100.00 fuel 3375.28 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
257 pos -777.23 149.77 -480.84 speed 15.95 health 100.00 fuel 3371.45 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
258 pos -792.99 149.87 -478.28 speed 15.97 health 100.00 fuel 3367.62 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
259 pos -808.76 149.98 -475.71 speed 15.99 health 100.00 fuel 3363.85 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
260 pos -824.55 150.09 -473.14 speed 16.00 health 100.00 fuel 3360.19 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
261 pos -840.35 150.19 -470.57 speed 16.01 health 100.00 fuel 3356.54 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
262 pos -856.15 150.27 -467.99 speed 16.01 health 100.00 fuel 3353.04 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
263 pos -871.96 150.34 -465.42 speed 16.02 health 100.00 fuel 3349.54 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
264 pos -887.78 150.39 -462.84 speed 16.03 health 100.00 fuel 3346.04 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
265 pos -903.60 150.41 -460.27 speed 16.03 health 100.00 fuel 3342.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
266 pos -919.42 150.41 -457.69 speed 16.02 health 100.00 fuel 3339.31 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
267 pos -935.23 150.38 -455.12 speed 16.01 health 100.00 fuel 3335.98 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
268 pos -951.03 150.34 -452.55 speed 16.00 health 100.00 fuel 3332.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
269 pos -966.81 150.27 -449.98 speed 15.98 health 100.00 fuel 3329.32 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
270 pos -982.58 150.19 -447.41 speed 15.98 health 100.00 fuel 3325.89 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
271 pos -998.35 150.11 -444.84 speed 15.98 health 100.00 fuel 3322.39 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
272 pos -1014.12 150.02 -442.27 speed 15.97 health 100.00 fuel 3318.89 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
273 pos -1029.88 149.93 -439.71 speed 15.97 health 100.00 fuel 3315.29 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
274 pos -1045.65 149.84 -437.14 speed 15.97 health 100.00 fuel 3311.62 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
275 pos -1061.41 149.77 -434.58 speed 15.96 health 100.00 fuel 3307.95 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
276 pos -1077.16 149.71 -432.01 speed 15.96 health 100.00 fuel 3304.24 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
277 pos -1092.92 149.68 -429.45 speed 15.97 health 100.00 fuel 3300.41 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
278 pos -1108.68 149.66 -426.88 speed 15.97 health 100.00 fuel 3296.58 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
279 pos -1124.45 149.66 -424.31 speed 15.98 health 100.00 fuel 3292.75 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
280 pos -1140.22 149.68 -421.75 speed 15.98 health 100.00 fuel 3288.91 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
281 pos -1156.00 149.72 -419.18 speed 15.99 health 100.00 fuel 3285.08 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
282 pos -1171.78 149.77 -416.61 speed 16.00 health 100.00 fuel 3281.25 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
283 pos -1187.58 149.84 -414.04 speed 16.01 health 100.00 fuel 3277.42 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
284 pos -1203.39 149.91 -411.46 speed 16.02 health 100.00 fuel 3273.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
285 pos -1219.20 149.99 -408.89 speed 16.02 health 100.00 fuel 3269.98 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
286 pos -1235.01 150.07 -406.31 speed 16.03 health 100.00 fuel 3266.31 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
287 pos -1250.83 150.14 -403.74 speed 16.04 health 100.00 fuel 3262.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
288 pos -1266.66 150.20 -401.16 speed 16.03 health 100.00 fuel 3259.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
289 pos -1282.47 150.25 -398.59 speed 16.03 health 100.00 fuel 3255.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
290 pos -1298.29 150.28 -396.01 speed 16.03 health 100.00 fuel 3252.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
291 pos -1314.12 150.30 -393.43 speed 16.03 health 100.00 fuel 3248.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
292 pos -1329.95 150.29 -390.86 speed 16.04 health 100.00 fuel 3245.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
293 pos -1345.78 150.27 -388.28 speed 16.04 health 100.00 fuel 3241.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
294 pos -1361.62 150.24 -385.70 speed 16.05 health 100.00 fuel 3238.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
295 pos -1377.46 150.19 -383.12 speed 16.05 health 100.00 fuel 3234.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
296 pos -1393.29 150.13 -380.55 speed 16.04 health 100.00 fuel 3231.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
297 pos -1409.12 150.07 -377.97 speed 16.03 health 100.00 fuel 3227.64 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
298 pos -1424.93 150.00 -375.40 speed 16.01 health 100.00 fuel 3224.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
299 pos -1440.72 149.94 -372.82 speed 15.99 health 100.00 fuel 3220.62 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
300 pos -1456.51 149.88 -370.25 speed 15.99 health 100.00 fuel 3216.95 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
301 pos -1472.29 149.83 -367.68 speed 15.99 health 100.00 fuel 3213.28 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
302 pos -1488.07 149.79 -365.12 speed 15.98 health 100.00 fuel 3209.61 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
303 pos -1503.83 149.76 -362.55 speed 15.97 health 100.00 fuel 3205.95 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
304 pos -1519.58 149.75 -359.99 speed 15.95 health 100.00 fuel 3202.28 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
305 pos -1535.34 149.75 -357.42 speed 15.97 health 100.00 fuel 3198.46 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
306 pos -1551.10 149.77 -354.85 speed 15.98 health 100.00 fuel 3194.63 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
307 pos -1566.88 149.80 -352.29 speed 15.99 health 100.00 fuel 3190.80 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
308 pos -1582.68 149.84 -349.71 speed 16.01 health 100.00 fuel 3186.97 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
309 pos -1598.49 149.89 -347.14 speed 16.02 health 100.00 fuel 3183.17 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
310 pos -1614.30 149.94 -344.57 speed 16.02 health 100.00 fuel 3179.50 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
311 pos -1630.11 150.00 -341.99 speed 16.02 health 100.00 fuel 3175.83 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
312 pos -1645.92 150.06 -339.42 speed 16.03 health 100.00 fuel 3172.16 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
313 pos -1661.74 150.11 -336.84 speed 16.04 health 100.00 fuel 3168.49 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
314 pos -1677.57 150.16 -334.26 speed 16.03 health 100.00 fuel 3164.96 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
315 pos -1693.39 150.19 -331.69 speed 16.02 health 100.00 fuel 3161.46 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
316 pos -1709.21 150.21 -329.11 speed 16.02 health 100.00 fuel 3157.96 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
317 pos -1725.02 150.22 -326.54 speed 16.02 health 100.00 fuel 3154.46 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
318 pos -1740.83 150.22 -323.97 speed 16.02 health 100.00 fuel 3150.96 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
319 pos -1756.65 150.20 -321.39 speed 16.02 health 100.00 fuel 3147.46 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
320 pos -1772.46 150.18 -318.82 speed 16.02 health 100.00 fuel 3143.96 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
321 pos -1788.26 150.14 -316.24 speed 16.01 health 100.00 fuel 3140.46 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
322 pos -1804.06 150.10 -313.67 speed 16.01 health 100.00 fuel 3136.95 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
323 pos -1819.86 150.05 -311.10 speed 15.99 health 100.00 fuel 3133.45 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
324 pos -1835.64 150.00 -308.53 speed 15.98 health 100.00 fuel 3129.95 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
325 pos -1851.40 149.95 -305.96 speed 15.98 health 100.00 fuel 3126.36 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
326 pos -1867.17 149.91 -303.40 speed 15.98 health 100.00 fuel 3122.70 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
327 pos -1882.95 149.87 -300.83 speed 15.98 health 100.00 fuel 3119.03 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
328 pos -1898.72 149.84 -298.26 speed 15.98 health 100.00 fuel 3115.36 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
329 pos -1914.48 149.82 -295.69 speed 15.97 health 100.00 fuel 3111.69 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
330 pos -1930.24 149.81 -293.13 speed 15.96 health 100.00 fuel 3108.02 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
331 pos -1945.99 149.81 -290.56 speed 15.95 health 100.00 fuel 3104.35 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
332 pos -1961.74 149.82 -288.00 speed 15.95 health 100.00 fuel 3100.68 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
333 pos -1977.47 149.84 -285.44 speed 15.94 health 100.00 fuel 3097.01 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
334 pos -1993.21 149.87 -282.88 speed 15.94 health 100.00 fuel 3093.34 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
335 pos -2008.95 149.91 -280.32 speed 15.94 health 100.00 fuel 3089.67 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
336 pos -2024.69 149.95 -277.75 speed 15.95 health 100.00 fuel 3086.00 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
337 pos -2040.43 150.00 -275.19 speed 15.96 health 100.00 fuel 3082.33 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
338 pos -2056.19 150.04 -272.62 speed 15.97 health 100.00 fuel 3078.66 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
339 pos -2071.96 150.08 -270.06 speed 15.99 health 100.00 fuel 3074.99 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
340 pos -2087.75 150.11 -267.49 speed 16.00 health 100.00 fuel 3071.32 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
341 pos -2103.55 150.14 -264.91 speed 16.02 health 100.00 fuel 3067.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
342 pos -2119.36 150.16 -262.34 speed 16.02 health 100.00 fuel 3064.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
343 pos -2135.17 150.17 -259.77 speed 16.01 health 100.00 fuel 3060.64 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
344 pos -2150.96 150.17 -257.19 speed 16.01 health 100.00 fuel 3057.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
345 pos -2166.76 150.16 -254.62 speed 16.00 health 100.00 fuel 3053.64 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
346 pos -2182.55 150.14 -252.05 speed 16.00 health 100.00 fuel 3050.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
347 pos -2198.34 150.11 -249.48 speed 15.99 health 100.00 fuel 3046.64 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
348 pos -2214.12 150.08 -246.91 speed 15.98 health 100.00 fuel 3043.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
349 pos -2229.89 150.04 -244.35 speed 15.97 health 100.00 fuel 3039.64 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
350 pos -2245.65 150.00 -241.78 speed 15.96 health 100.00 fuel 3036.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
351 pos -2261.41 149.97 -239.21 speed 15.97 health 100.00 fuel 3032.49 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
352 pos -2277.17 149.93 -236.65 speed 15.98 health 100.00 fuel 3028.82 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
353 pos -2292.94 149.90 -234.08 speed 15.98 health 100.00 fuel 3025.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
354 pos -2308.71 149.88 -231.51 speed 15.98 health 100.00 fuel 3021.48 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
355 pos -2324.48 149.86 -228.95 speed 15.98 health 100.00 fuel 3017.81 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
356 pos -2340.25 149.85 -226.38 speed 15.97 health 100.00 fuel 3014.15 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
357 pos -2356.01 149.85 -223.81 speed 15.97 health 100.00 fuel 3010.48 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
358 pos -2371.77 149.86 -221.25 speed 15.96 health 100.00 fuel 3006.81 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
359 pos -2387.52 149.88 -218.68 speed 15.96 health 100.00 fuel 3003.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
360 pos -2403.27 149.90 -216.12 speed 15.96 health 100.00 fuel 2999.47 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
361 pos -2419.03 149.94 -213.55 speed 15.96 health 100.00 fuel 2995.61 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
362 pos -2433.81 150.25 -210.34 speed 12.38 health 100.00 fuel 2990.79 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
363 pos -2444.76 151.00 -205.80 speed 11.72 health 100.00 fuel 2985.79 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
364 pos -2455.00 151.90 -200.21 speed 11.70 health 100.00 fuel 2980.78 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
365 pos -2464.66 152.86 -193.67 speed 11.73 health 100.00 fuel 2975.78 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
366 pos -2473.68 153.85 -186.22 speed 11.76 health 100.00 fuel 2970.78 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
367 pos -2481.97 154.83 -177.91 speed 11.80 health 100.00 fuel 2965.78 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
368 pos -2489.43 155.76 -168.79 speed 11.85 health 100.00 fuel 2960.77 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
369 pos -2495.97 156.63 -158.93 speed 11.89 health 100.00 fuel 2955.77 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
370 pos -2501.51 157.41 -148.41 speed 11.93 health 100.00 fuel 2950.77 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
371 pos -2505.95 158.10 -137.35 speed 11.97 health 100.00 fuel 2945.77 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
372 pos -2509.24 158.67 -125.83 speed 12.01 health 100.00 fuel 2940.76 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
373 pos -2511.30 159.12 -114.00 speed 12.05 health 100.00 fuel 2935.76 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
374 pos -2512.09 159.44 -101.97 speed 12.08 health 100.00 fuel 2930.76 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
375 pos -2511.57 159.62 -89.89 speed 12.11 health 100.00 fuel 2925.76 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
376 pos -2509.73 159.66 -77.91 speed 12.14 health 100.00 fuel 2920.75 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
377 pos -2506.58 159.56 -66.17 speed 12.17 health 100.00 fuel 2915.75 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
378 pos -2502.12 159.33 -54.84 speed 12.20 health 100.00 fuel 2910.75 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
379 pos -2496.42 158.97 -44.06 speed 12.22 health 100.00 fuel 2905.75 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
380 pos -2489.52 158.49 -33.99 speed 12.23 health 100.00 fuel 2900.74 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
381 pos -2481.51 157.90 -24.76 speed 12.24 health 100.00 fuel 2895.74 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
382 pos -2472.50 157.23 -16.51 speed 12.24 health 100.00 fuel 2890.74 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
383 pos -2462.60 156.49 -9.36 speed 12.24 health 100.00 fuel 2885.74 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
384 pos -2451.96 155.70 -3.40 speed 12.23 health 100.00 fuel 2880.74 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
385 pos -2440.72 154.91 1.30 speed 12.21 health 100.00 fuel 2875.73 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
386 pos -2429.04 154.13 4.68 speed 12.18 health 100.00 fuel 2870.73 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
387 pos -2417.08 153.40 6.72 speed 12.13 health 100.00 fuel 2865.73 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
388 pos -2405.02 152.77 7.43 speed 12.09 health 100.00 fuel 2860.73 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
389 pos -2392.91 152.29 6.93 speed 12.22 health 100.00 fuel 2855.72 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
390 pos -2380.60 151.94 5.63 speed 12.52 health 100.00 fuel 2850.72 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
391 pos -2368.11 151.79 3.72 speed 12.78 health 100.00 fuel 2845.72 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
392 pos -2355.32 151.78 1.57 speed 13.15 health 100.00 fuel 2840.72 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
393 pos -2342.18 151.83 -0.73 speed 13.53 health 100.00 fuel 2835.71 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
394 pos -2328.66 151.93 -3.20 speed 13.94 health 100.00 fuel 2830.71 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
395 pos -2314.75 152.04 -5.85 speed 14.36 health 100.00 fuel 2825.71 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
396 pos -2300.46 152.14 -8.67 speed 14.74 health 100.00 fuel 2820.97 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
397 pos -2285.87 152.19 -11.65 speed 15.03 health 100.00 fuel 2816.70 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
398 pos -2271.04 152.19 -14.76 speed 15.26 health 100.00 fuel 2812.80 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
399 pos -2256.03 152.12 -17.97 speed 15.43 health 100.00 fuel 2809.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
400 pos -2240.88 151.98 -21.25 speed 15.57 health 100.00 fuel 2805.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
401 pos -2225.62 151.78 -24.57 speed 15.67 health 100.00 fuel 2802.32 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
402 pos -2210.28 151.53 -27.92 speed 15.75 health 100.00 fuel 2798.99 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
403 pos -2194.86 151.22 -31.28 speed 15.81 health 100.00 fuel 2795.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
404 pos -2179.40 150.89 -34.63 speed 15.84 health 100.00 fuel 2792.32 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
405 pos -2163.90 150.53 -37.98 speed 15.87 health 100.00 fuel 2788.85 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
406 pos -2148.38 150.18 -41.31 speed 15.89 health 100.00 fuel 2785.23 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
407 pos -2132.82 149.81 -44.61 speed 15.93 health 100.00 fuel 2782.02 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
408 pos -2117.23 149.22 -47.85 speed 15.94 health 100.00 fuel 2779.41 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
409 pos -2101.67 147.36 -50.81 speed 15.97 health 100.00 fuel 2776.44 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
410 pos -2086.21 144.38 -53.55 speed 15.99 health 100.00 fuel 2774.81 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
411 pos -2070.81 140.94 -56.20 speed 16.01 health 100.00 fuel 2773.56 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
412 pos -2055.42 137.33 -58.81 speed 16.03 health 100.00 fuel 2772.32 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
413 pos -2040.05 133.60 -61.38 speed 16.01 health 100.00 fuel 2771.24 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
414 pos -2024.72 129.78 -63.92 speed 16.00 health 100.00 fuel 2770.10 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
415 pos -2009.42 125.87 -66.42 speed 15.99 health 100.00 fuel 2768.85 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
416 pos -1994.13 121.89 -68.87 speed 15.99 health 100.00 fuel 2767.49 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
417 pos -1978.86 117.84 -71.29 speed 15.98 health 100.00 fuel 2766.02 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
418 pos -1963.60 113.75 -73.66 speed 15.97 health 100.00 fuel 2764.41 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
419 pos -1948.34 109.64 -75.98 speed 15.97 health 100.00 fuel 2762.59 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
420 pos -1933.08 105.54 -78.25 speed 15.96 health 100.00 fuel 2760.18 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
421 pos -1918.16 102.19 -80.24 speed 14.78 health 100.00 fuel 2756.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
422 pos -1903.81 100.31 -81.79 speed 14.46 health 100.00 fuel 2751.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
423 pos -1889.42 99.13 -83.18 speed 14.57 health 100.00 fuel 2746.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
424 pos -1874.82 98.20 -84.52 speed 14.82 health 100.00 fuel 2741.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
425 pos -1859.94 97.39 -85.84 speed 15.08 health 100.00 fuel 2736.14 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
426 pos -1844.82 96.67 -87.13 speed 15.29 health 100.00 fuel 2731.51 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
427 pos -1829.50 96.00 -88.39 speed 15.46 health 100.00 fuel 2727.54 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
428 pos -1814.03 95.29 -89.61 speed 15.60 health 100.00 fuel 2724.34 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
429 pos -1798.45 94.38 -90.75 speed 15.69 health 100.00 fuel 2721.72 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
430 pos -1782.83 92.69 -91.66 speed 15.77 health 100.00 fuel 2719.47 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
431 pos -1767.19 90.61 -92.45 speed 15.83 health 100.00 fuel 2717.63 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
432 pos -1751.52 88.39 -93.19 speed 15.86 health 100.00 fuel 2715.80 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
433 pos -1735.83 86.06 -93.90 speed 15.88 health 100.00 fuel 2713.80 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
434 pos -1720.14 83.69 -94.56 speed 15.89 health 100.00 fuel 2711.39 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
435 pos -1704.43 81.32 -95.17 speed 15.90 health 100.00 fuel 2708.40 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
436 pos -1688.71 79.08 -95.72 speed 15.78 health 100.00 fuel 2704.55 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
437 pos -1673.14 77.54 -96.04 speed 15.61 health 100.00 fuel 2699.55 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
438 pos -1657.52 76.41 -96.27 speed 15.71 health 100.00 fuel 2694.71 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
439 pos -1641.81 75.43 -96.46 speed 15.78 health 100.00 fuel 2690.19 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
440 pos -1626.02 74.56 -96.64 speed 15.84 health 100.00 fuel 2685.96 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
441 pos -1610.18 73.76 -96.80 speed 15.89 health 100.00 fuel 2682.20 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
442 pos -1594.29 72.96 -96.95 speed 15.93 health 100.00 fuel 2679.07 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
443 pos -1578.37 72.10 -97.08 speed 15.96 health 100.00 fuel 2676.58 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
444 pos -1562.47 70.77 -97.18 speed 15.97 health 100.00 fuel 2674.38 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
445 pos -1546.61 68.78 -97.26 speed 15.98 health 100.00 fuel 2672.65 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
446 pos -1530.78 66.61 -97.34 speed 15.98 health 100.00 fuel 2670.98 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
447 pos -1514.96 64.32 -97.42 speed 15.98 health 100.00 fuel 2669.22 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
448 pos -1499.16 61.96 -97.49 speed 15.97 health 100.00 fuel 2667.12 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
449 pos -1483.38 59.58 -97.56 speed 15.96 health 100.00 fuel 2664.52 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
450 pos -1467.59 57.24 -97.64 speed 15.96 health 100.00 fuel 2661.23 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
451 pos -1451.87 55.27 -97.71 speed 15.67 health 100.00 fuel 2656.77 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
452 pos -1436.27 54.04 -97.77 speed 15.68 health 100.00 fuel 2651.80 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
453 pos -1420.58 53.03 -97.84 speed 15.76 health 100.00 fuel 2647.27 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
454 pos -1404.81 52.15 -97.91 speed 15.82 health 100.00 fuel 2642.94 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
455 pos -1388.98 51.35 -97.97 speed 15.87 health 100.00 fuel 2639.02 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
456 pos -1373.11 50.59 -98.04 speed 15.92 health 100.00 fuel 2635.68 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
457 pos -1357.19 49.79 -98.10 speed 15.95 health 100.00 fuel 2633.00 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
458 pos -1341.27 48.70 -98.17 speed 15.96 health 100.00 fuel 2630.74 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
459 pos -1325.41 46.84 -98.23 speed 15.98 health 100.00 fuel 2628.85 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
460 pos -1309.57 44.70 -98.30 speed 15.98 health 100.00 fuel 2627.18 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
461 pos -1293.75 42.43 -98.36 speed 15.98 health 100.00 fuel 2625.46 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
462 pos -1277.95 40.07 -98.42 speed 15.97 health 100.00 fuel 2623.49 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
463 pos -1262.16 37.68 -98.49 speed 15.97 health 100.00 fuel 2621.07 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
464 pos -1246.38 35.31 -98.55 speed 15.96 health 100.00 fuel 2618.01 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
465 pos -1230.61 33.15 -98.61 speed 15.79 health 100.00 fuel 2613.96 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
466 pos -1214.93 31.66 -98.68 speed 15.77 health 100.00 fuel 2609.00 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
467 pos -1199.17 30.46 -98.74 speed 15.83 health 100.00 fuel 2604.57 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
468 pos -1183.35 29.40 -98.80 speed 15.87 health 100.00 fuel 2600.23 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
469 pos -1167.49 28.47 -98.87 speed 15.91 health 100.00 fuel 2595.90 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
470 pos -1151.58 27.66 -98.93 speed 15.94 health 100.00 fuel 2591.74 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
471 pos -1135.65 26.95 -98.99 speed 15.96 health 100.00 fuel 2587.70 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
472 pos -1119.69 26.33 -99.06 speed 15.98 health 100.00 fuel 2583.81 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
473 pos -1103.71 25.76 -99.12 speed 15.99 health 100.00 fuel 2580.10 ammo wep_01=548 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
474 pos -1087.72 25.24 -99.19 speed 16.00 health 100.00 fuel 2576.55 ammo wep_01=545 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
475 pos -1071.72 24.74 -99.25 speed 16.01 health 100.00 fuel 2573.18 ammo wep_01=515 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
476 pos -1055.72 24.24 -99.31 speed 16.02 health 100.00 fuel 2569.96 ammo wep_01=485 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
477 pos -1039.71 23.73 -99.38 speed 16.00 health 100.00 fuel 2566.79 ammo wep_01=470 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
478 pos -1025.22 23.94 -99.44 speed 11.46 health 100.00 fuel 2563.63 ammo wep_01=470 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
479 pos -1015.44 25.97 -99.48 speed 9.39 health 100.00 fuel 2560.46 ammo wep_01=470 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
480 pos -1010.91 27.17 -99.49 speed 9.37 health 100.00 fuel 2558.88 ammo wep_01=470 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
481 pos -1010.91 27.17 -99.49 speed 9.37 health 100.00 fuel 2558.88 ammo wep_01=470 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
482 pos -1010.91 27.17 -99.49 speed 9.37 health 100.00 fuel 2558.88 ammo wep_01=470 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
