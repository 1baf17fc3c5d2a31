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
19 pos 1463.62 75.11 -138.16 speed 16.73 health 100.00 fuel 4845.62 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
20 pos 1460.86 76.87 -155.03 speed 17.63 health 100.00 fuel 4836.88 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
21 pos 1458.03 78.16 -172.84 speed 18.47 health 100.00 fuel 4828.13 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
22 pos 1455.10 79.29 -191.41 speed 19.15 health 100.00 fuel 4819.39 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
23 pos 1451.96 80.56 -211.15 speed 19.48 health 100.00 fuel 4810.35 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
24 pos 1449.05 83.24 -228.99 speed 17.33 health 100.00 fuel 4801.61 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
25 pos 1446.32 87.30 -245.57 speed 17.39 health 100.00 fuel 4792.86 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
26 pos 1443.58 91.65 -262.34 speed 17.70 health 100.00 fuel 4784.12 ammo wep_01=579 wep_04=8 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
27 pos 1440.78 96.18 -279.42 speed 18.09 health 100.00 fuel 4775.37 ammo wep_01=579 wep_04=7 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
28 pos 1437.86 100.76 -296.93 speed 18.59 health 100.00 fuel 4766.63 ammo wep_01=579 wep_04=7 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
29 pos 1434.51 104.87 -314.99 speed 19.05 health 100.00 fuel 4757.88 ammo wep_01=579 wep_04=7 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
30 pos 1430.78 108.62 -333.57 speed 19.56 health 100.00 fuel 4749.14 ammo wep_01=579 wep_04=7 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
31 pos 1426.85 112.33 -352.63 speed 20.02 health 100.00 fuel 4740.39 ammo wep_01=579 wep_04=6 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
32 pos 1422.79 116.01 -372.11 speed 20.43 health 100.00 fuel 4731.65 ammo wep_01=579 wep_04=6 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
33 pos 1418.68 119.69 -391.97 speed 20.78 health 100.00 fuel 4722.90 ammo wep_01=579 wep_04=6 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
34 pos 1414.69 123.43 -412.12 speed 20.74 health 100.00 fuel 4714.16 ammo wep_01=579 wep_04=6 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
35 pos 1413.01 127.69 -430.81 speed 18.58 health 100.00 fuel 4705.41 ammo wep_01=579 wep_04=5 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
36 pos 1412.45 132.32 -448.91 speed 18.82 health 100.00 fuel 4696.67 ammo wep_01=579 wep_04=5 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
37 pos 1412.04 137.05 -467.26 speed 19.09 health 100.00 fuel 4687.92 ammo wep_01=579 wep_04=5 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
38 pos 1411.80 141.88 -485.86 speed 19.32 health 100.00 fuel 4679.18 ammo wep_01=579 wep_04=5 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
39 pos 1411.76 146.82 -504.64 speed 19.52 health 100.00 fuel 4670.43 ammo wep_01=579 wep_04=4 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
40 pos 1411.96 151.87 -523.59 speed 19.67 health 100.00 fuel 4661.69 ammo wep_01=579 wep_04=4 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
41 pos 1412.57 157.06 -542.58 speed 19.73 health 100.00 fuel 4652.94 ammo wep_01=579 wep_04=4 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
42 pos 1413.67 162.42 -561.56 speed 19.77 health 100.00 fuel 4644.20 ammo wep_01=579 wep_04=4 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
43 pos 1415.65 167.96 -580.24 speed 19.49 health 100.00 fuel 4635.45 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
44 pos 1418.71 173.67 -598.49 speed 19.24 health 100.00 fuel 4626.71 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
45 pos 1422.85 179.56 -616.18 speed 18.96 health 100.00 fuel 4617.96 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
46 pos 1428.08 185.60 -633.19 speed 18.63 health 100.00 fuel 4609.21 ammo wep_01=579 wep_04=3 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
47 pos 1434.40 191.78 -649.36 speed 18.24 health 100.00 fuel 4600.47 ammo wep_01=579 wep_04=2 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
48 pos 1441.76 198.06 -664.56 speed 17.81 health 100.00 fuel 4591.72 ammo wep_01=579 wep_04=2 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
49 pos 1450.12 204.43 -678.66 speed 17.38 health 100.00 fuel 4582.98 ammo wep_01=579 wep_04=2 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
50 pos 1459.39 210.85 -691.59 speed 16.97 health 100.00 fuel 4574.23 ammo wep_01=579 wep_04=2 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
51 pos 1469.50 217.32 -703.24 speed 16.55 health 100.00 fuel 4565.49 ammo wep_01=579 wep_04=1 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
52 pos 1480.34 223.82 -713.62 speed 16.18 health 100.00 fuel 4556.74 ammo wep_01=579 wep_04=1 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
53 pos 1491.81 230.32 -722.69 speed 15.85 health 100.00 fuel 4548.00 ammo wep_01=579 wep_04=1 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
54 pos 1503.80 236.82 -730.48 speed 15.59 health 100.00 fuel 4539.25 ammo wep_01=579 wep_04=1 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
55 pos 1516.23 243.30 -737.05 speed 15.39 health 100.00 fuel 4530.51 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
56 pos 1529.02 249.77 -742.47 speed 15.27 health 100.00 fuel 4521.76 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
57 pos 1542.10 256.23 -746.81 speed 15.20 health 100.00 fuel 4513.02 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=2 target "Enemy fighter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
58 pos 1555.42 262.69 -750.14 speed 15.16 health 100.00 fuel 4504.27 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=2 target "Enemy fighter" 0.22 objectives 1:awake 2:awake 3:awake 4:dormant
59 pos 1568.68 269.01 -752.23 speed 13.82 health 100.00 fuel 4495.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Enemy fighter" 0.22 objectives 1:awake 2:awake 3:awake 4:dormant
60 pos 1580.65 274.47 -752.12 speed 13.16 health 100.00 fuel 4486.78 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
61 pos 1592.59 280.05 -751.24 speed 13.21 health 100.00 fuel 4478.04 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
62 pos 1604.01 286.00 -749.84 speed 12.54 health 100.00 fuel 4469.29 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
63 pos 1614.13 292.43 -748.32 speed 11.73 health 100.00 fuel 4460.55 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
64 pos 1623.26 299.24 -746.93 speed 11.27 health 100.00 fuel 4451.80 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
65 pos 1631.72 306.31 -745.73 speed 10.95 health 100.00 fuel 4443.06 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
66 pos 1639.66 313.59 -744.71 speed 10.70 health 100.00 fuel 4434.31 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
67 pos 1647.18 321.00 -743.87 speed 10.49 health 100.00 fuel 4425.57 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
68 pos 1654.34 328.50 -743.18 speed 10.30 health 100.00 fuel 4416.82 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
69 pos 1661.19 336.05 -742.63 speed 10.12 health 100.00 fuel 4408.08 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
70 pos 1667.78 343.61 -742.20 speed 9.95 health 100.00 fuel 4399.33 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
71 pos 1674.13 351.15 -741.87 speed 9.78 health 100.00 fuel 4390.59 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
72 pos 1680.27 358.64 -741.62 speed 9.61 health 100.00 fuel 4381.84 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
73 pos 1686.24 366.06 -741.43 speed 9.44 health 100.00 fuel 4373.10 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
74 pos 1692.04 373.40 -741.29 speed 9.26 health 100.00 fuel 4364.35 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
75 pos 1697.66 380.63 -741.20 speed 9.07 health 100.00 fuel 4355.61 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
76 pos 1703.12 387.74 -741.16 speed 8.87 health 100.00 fuel 4346.86 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
77 pos 1708.42 394.73 -741.15 speed 8.66 health 100.00 fuel 4338.12 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
78 pos 1713.55 401.56 -741.16 speed 8.44 health 100.00 fuel 4329.37 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
79 pos 1718.53 408.24 -741.20 speed 8.22 health 100.00 fuel 4320.63 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
80 pos 1723.35 414.74 -741.25 speed 7.98 health 100.00 fuel 4311.88 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
81 pos 1728.02 421.06 -741.32 speed 7.73 health 100.00 fuel 4303.14 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
82 pos 1732.53 427.17 -741.38 speed 7.48 health 100.00 fuel 4294.39 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
83 pos 1736.90 433.08 -741.43 speed 7.22 health 100.00 fuel 4285.65 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
84 pos 1741.12 438.76 -741.47 speed 6.95 health 100.00 fuel 4276.90 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
85 pos 1745.22 444.20 -741.47 speed 6.68 health 100.00 fuel 4268.16 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
86 pos 1749.16 449.41 -741.45 speed 6.39 health 100.00 fuel 4259.41 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
87 pos 1752.93 454.36 -741.39 speed 6.08 health 100.00 fuel 4250.67 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
88 pos 1756.52 459.05 -741.32 speed 5.74 health 100.00 fuel 4241.92 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
89 pos 1759.95 463.46 -741.23 speed 5.45 health 100.00 fuel 4233.17 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
90 pos 1763.34 467.56 -741.16 speed 5.21 health 100.00 fuel 4224.43 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
91 pos 1766.77 471.35 -741.10 speed 5.03 health 100.00 fuel 4215.68 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
92 pos 1770.34 474.80 -741.09 speed 4.91 health 100.00 fuel 4206.94 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
93 pos 1774.10 477.88 -741.11 speed 4.85 health 100.00 fuel 4198.19 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
94 pos 1778.12 480.59 -741.19 speed 4.86 health 100.00 fuel 4189.45 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
95 pos 1782.45 482.90 -741.32 speed 4.96 health 100.00 fuel 4180.70 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
96 pos 1787.11 484.81 -741.50 speed 5.13 health 100.00 fuel 4171.96 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
97 pos 1792.13 486.31 -741.75 speed 5.36 health 100.00 fuel 4163.21 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
98 pos 1797.51 487.43 -742.06 speed 5.65 health 100.00 fuel 4154.47 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
99 pos 1803.26 488.19 -742.44 speed 5.97 health 100.00 fuel 4145.72 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
100 pos 1809.37 488.63 -742.89 speed 6.30 health 100.00 fuel 4136.98 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
101 pos 1815.82 488.81 -743.42 speed 6.63 health 100.00 fuel 4128.23 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
102 pos 1822.59 488.77 -744.06 speed 6.95 health 100.00 fuel 4119.49 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
103 pos 1829.65 488.57 -744.81 speed 7.25 health 100.00 fuel 4110.74 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
104 pos 1836.99 488.26 -745.71 speed 7.54 health 100.00 fuel 4102.00 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
105 pos 1844.59 487.89 -746.76 speed 7.80 health 100.00 fuel 4093.25 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
106 pos 1852.40 487.49 -747.99 speed 8.05 health 100.00 fuel 4084.50 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
107 pos 1860.48 487.05 -749.42 speed 8.37 health 100.00 fuel 4075.75 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
108 pos 1868.85 486.56 -751.12 speed 8.76 health 100.00 fuel 4066.99 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
109 pos 1877.60 485.96 -753.17 speed 9.23 health 100.00 fuel 4058.24 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
110 pos 1886.75 485.22 -755.62 speed 9.77 health 100.00 fuel 4049.49 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
111 pos 1896.34 484.29 -758.56 speed 10.37 health 100.00 fuel 4040.74 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
112 pos 1906.35 483.09 -762.12 speed 11.00 health 100.00 fuel 4031.98 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
113 pos 1916.67 481.51 -766.50 speed 11.60 health 100.00 fuel 4023.23 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
114 pos 1927.03 479.45 -771.89 speed 12.09 health 100.00 fuel 4014.48 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
115 pos 1937.07 476.83 -778.41 speed 12.39 health 100.00 fuel 4005.73 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
116 pos 1946.37 473.62 -786.05 speed 12.51 health 100.00 fuel 3996.97 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target none objectives 1:awake 2:awake 3:awake 4:dormant
117 pos 1954.63 469.88 -794.70 speed 12.55 health 100.00 fuel 3988.22 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
118 pos 1961.63 465.66 -804.22 speed 12.56 health 100.00 fuel 3979.47 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
119 pos 1967.26 461.05 -814.44 speed 12.55 health 100.00 fuel 3970.72 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
120 pos 1971.44 456.12 -825.19 speed 12.54 health 100.00 fuel 3961.96 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
121 pos 1974.10 450.97 -836.28 speed 12.51 health 100.00 fuel 3953.21 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
122 pos 1975.23 445.68 -847.52 speed 12.46 health 100.00 fuel 3944.46 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
123 pos 1974.85 440.36 -858.73 speed 12.39 health 100.00 fuel 3935.71 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Patrol boat" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
124 pos 1973.00 435.08 -869.74 speed 12.32 health 100.00 fuel 3926.95 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
125 pos 1969.76 429.94 -880.41 speed 12.25 health 100.00 fuel 3918.20 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
126 pos 1965.23 425.01 -890.60 speed 12.16 health 100.00 fuel 3909.45 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
127 pos 1959.53 420.34 -900.22 speed 12.08 health 100.00 fuel 3900.70 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=1 target "Enemy helicopter" 1.00 objectives 1:awake 2:awake 3:awake 4:dormant
128 pos 1952.92 416.19 -908.79 speed 10.59 health 100.00 fuel 3891.94 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
129 pos 1946.16 413.11 -915.24 speed 9.34 health 100.00 fuel 3883.19 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
130 pos 1939.22 410.72 -920.50 speed 8.80 health 100.00 fuel 3874.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
131 pos 1932.12 408.89 -925.02 speed 8.48 health 100.00 fuel 3865.69 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
132 pos 1924.90 407.52 -929.00 speed 8.26 health 100.00 fuel 3856.93 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
133 pos 1917.61 406.57 -932.56 speed 8.09 health 100.00 fuel 3848.18 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
134 pos 1910.31 405.99 -935.83 speed 7.96 health 100.00 fuel 3839.43 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
135 pos 1903.03 405.75 -938.91 speed 7.87 health 100.00 fuel 3830.68 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
136 pos 1895.93 405.76 -941.84 speed 8.06 health 100.00 fuel 3822.22 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
137 pos 1888.34 405.89 -944.96 speed 8.37 health 100.00 fuel 3813.46 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
138 pos 1880.42 406.11 -948.20 speed 8.75 health 100.00 fuel 3804.71 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
139 pos 1872.10 406.39 -951.59 speed 9.23 health 100.00 fuel 3795.96 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:awake 2:awake 3:awake 4:dormant
140 pos 1863.29 406.70 -955.18 speed 9.81 health 100.00 fuel 3787.21 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
141 pos 1853.90 406.96 -959.00 speed 10.47 health 100.00 fuel 3778.45 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
142 pos 1843.84 407.14 -963.09 speed 11.23 health 100.00 fuel 3769.70 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
143 pos 1833.05 407.15 -967.48 speed 12.06 health 100.00 fuel 3760.95 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
144 pos 1821.46 406.92 -972.20 speed 12.92 health 100.00 fuel 3752.20 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
145 pos 1809.15 406.53 -977.26 speed 13.67 health 100.00 fuel 3743.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
146 pos 1796.17 406.04 -982.38 speed 13.86 health 100.00 fuel 3734.69 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
147 pos 1783.75 405.35 -985.63 speed 12.69 health 100.00 fuel 3725.94 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
148 pos 1770.98 404.58 -988.23 speed 13.38 health 100.00 fuel 3717.19 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
149 pos 1757.52 403.76 -990.77 speed 14.05 health 100.00 fuel 3708.43 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
150 pos 1743.37 402.90 -993.24 speed 14.70 health 100.00 fuel 3699.68 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
151 pos 1728.56 401.99 -995.64 speed 15.32 health 100.00 fuel 3690.93 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
152 pos 1713.13 401.03 -997.97 speed 15.91 health 100.00 fuel 3682.18 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
153 pos 1697.12 400.03 -1000.20 speed 16.47 health 100.00 fuel 3673.43 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
154 pos 1680.53 398.98 -1002.35 speed 17.01 health 100.00 fuel 3664.67 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
155 pos 1663.42 397.88 -1004.40 speed 17.51 health 100.00 fuel 3655.92 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
156 pos 1645.80 396.74 -1006.35 speed 17.98 health 100.00 fuel 3647.17 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
157 pos 1627.72 395.55 -1008.20 speed 18.43 health 100.00 fuel 3638.42 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
158 pos 1609.18 394.31 -1009.95 speed 18.88 health 100.00 fuel 3629.66 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
159 pos 1590.19 393.02 -1011.59 speed 19.32 health 100.00 fuel 3620.91 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
160 pos 1570.75 391.68 -1013.13 speed 19.76 health 100.00 fuel 3612.16 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
161 pos 1550.87 390.29 -1014.56 speed 20.18 health 100.00 fuel 3603.41 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
162 pos 1530.57 388.85 -1015.88 speed 20.60 health 100.00 fuel 3594.65 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
163 pos 1509.85 387.35 -1017.09 speed 21.00 health 100.00 fuel 3585.90 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
164 pos 1488.73 385.81 -1018.19 speed 21.39 health 100.00 fuel 3577.15 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
165 pos 1467.23 384.22 -1019.18 speed 21.76 health 100.00 fuel 3568.40 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
166 pos 1445.37 382.59 -1020.04 speed 22.12 health 100.00 fuel 3559.64 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
167 pos 1423.16 380.93 -1020.77 speed 22.44 health 100.00 fuel 3550.89 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
168 pos 1400.65 379.26 -1021.31 speed 22.69 health 100.00 fuel 3542.14 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
169 pos 1378.12 377.78 -1021.12 speed 22.41 health 100.00 fuel 3533.39 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
170 pos 1355.88 376.68 -1019.72 speed 22.29 health 100.00 fuel 3524.63 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
171 pos 1333.61 375.77 -1017.75 speed 22.46 health 100.00 fuel 3515.88 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
172 pos 1311.17 374.92 -1015.54 speed 22.67 health 100.00 fuel 3507.13 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
173 pos 1288.52 374.09 -1013.13 speed 22.92 health 100.00 fuel 3498.38 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
174 pos 1265.61 373.24 -1010.60 speed 23.22 health 100.00 fuel 3489.62 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
175 pos 1242.37 372.30 -1008.02 speed 23.56 health 100.00 fuel 3480.87 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
176 pos 1218.80 371.24 -1005.42 speed 23.90 health 100.00 fuel 3472.12 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
177 pos 1194.91 370.07 -1002.80 speed 24.22 health 100.00 fuel 3463.37 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
178 pos 1170.70 368.78 -1000.14 speed 24.53 health 100.00 fuel 3454.61 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
179 pos 1146.20 367.39 -997.45 speed 24.83 health 100.00 fuel 3445.86 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
180 pos 1121.41 365.89 -994.72 speed 25.12 health 100.00 fuel 3437.11 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
181 pos 1096.35 364.29 -991.95 speed 25.40 health 100.00 fuel 3428.36 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
182 pos 1071.06 362.59 -989.12 speed 25.54 health 100.00 fuel 3420.25 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
183 pos 1045.84 360.85 -986.24 speed 25.31 health 100.00 fuel 3414.54 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
184 pos 1021.02 359.06 -983.38 speed 24.75 health 100.00 fuel 3411.33 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
185 pos 996.93 357.26 -980.58 speed 23.89 health 100.00 fuel 3410.55 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
186 pos 973.71 355.48 -977.88 speed 23.03 health 100.00 fuel 3410.46 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
187 pos 951.30 353.72 -975.26 speed 22.26 health 100.00 fuel 3410.38 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
188 pos 929.64 351.91 -972.71 speed 21.54 health 100.00 fuel 3410.30 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
189 pos 908.67 350.10 -970.23 speed 20.87 health 100.00 fuel 3410.22 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
190 pos 888.35 348.28 -967.82 speed 20.24 health 100.00 fuel 3410.14 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
191 pos 868.64 346.47 -965.48 speed 19.65 health 100.00 fuel 3410.06 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
192 pos 849.51 344.66 -963.19 speed 19.07 health 100.00 fuel 3409.98 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
193 pos 830.95 342.87 -960.97 speed 18.51 health 100.00 fuel 3409.90 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
194 pos 812.94 341.10 -958.80 speed 17.97 health 100.00 fuel 3409.79 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
195 pos 795.43 339.34 -956.67 speed 17.52 health 100.00 fuel 3409.21 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
196 pos 778.32 337.59 -954.58 speed 17.17 health 100.00 fuel 3408.13 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
197 pos 761.51 335.85 -952.51 speed 16.90 health 100.00 fuel 3406.63 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
198 pos 744.95 334.09 -950.44 speed 16.69 health 100.00 fuel 3404.73 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
199 pos 728.58 332.34 -948.36 speed 16.52 health 100.00 fuel 3402.49 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
200 pos 712.35 330.59 -946.28 speed 16.39 health 100.00 fuel 3399.97 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
201 pos 696.24 328.85 -944.17 speed 16.29 health 100.00 fuel 3397.18 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
202 pos 680.22 327.11 -942.03 speed 16.22 health 100.00 fuel 3394.21 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
203 pos 664.28 325.39 -939.87 speed 16.16 health 100.00 fuel 3391.08 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
204 pos 648.39 323.68 -937.67 speed 16.11 health 100.00 fuel 3387.82 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
205 pos 632.55 321.99 -935.42 speed 16.08 health 100.00 fuel 3384.45 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
206 pos 616.74 320.31 -933.14 speed 16.05 health 100.00 fuel 3381.03 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
207 pos 600.96 318.66 -930.81 speed 16.02 health 100.00 fuel 3377.62 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
208 pos 585.21 317.03 -928.44 speed 16.00 health 100.00 fuel 3374.21 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
209 pos 569.49 315.41 -926.03 speed 15.98 health 100.00 fuel 3370.79 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
210 pos 553.79 313.80 -923.56 speed 15.96 health 100.00 fuel 3367.38 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
211 pos 538.11 312.21 -921.05 speed 15.96 health 100.00 fuel 3363.97 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
212 pos 522.44 310.63 -918.49 speed 15.95 health 100.00 fuel 3360.55 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
213 pos 506.79 309.06 -915.88 speed 15.95 health 100.00 fuel 3357.14 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
214 pos 491.14 307.49 -913.21 speed 15.96 health 100.00 fuel 3353.73 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
215 pos 475.49 305.93 -910.49 speed 15.96 health 100.00 fuel 3350.31 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
216 pos 459.84 304.36 -907.71 speed 15.98 health 100.00 fuel 3346.90 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
217 pos 444.19 302.79 -904.88 speed 15.99 health 100.00 fuel 3343.49 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
218 pos 428.53 301.22 -901.99 speed 16.01 health 100.00 fuel 3340.08 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
219 pos 412.87 299.64 -899.04 speed 16.03 health 100.00 fuel 3336.66 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
220 pos 397.20 298.05 -896.03 speed 16.03 health 100.00 fuel 3333.38 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
221 pos 381.55 296.47 -892.97 speed 16.02 health 100.00 fuel 3330.13 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
222 pos 365.92 294.88 -889.86 speed 16.02 health 100.00 fuel 3326.88 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
223 pos 350.30 293.28 -886.70 speed 16.02 health 100.00 fuel 3323.63 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
224 pos 334.69 291.69 -883.48 speed 16.01 health 100.00 fuel 3320.37 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
225 pos 319.10 290.08 -880.21 speed 16.01 health 100.00 fuel 3317.12 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
226 pos 303.52 288.48 -876.89 speed 16.01 health 100.00 fuel 3313.87 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
227 pos 287.95 286.88 -873.51 speed 16.01 health 100.00 fuel 3310.62 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
228 pos 272.39 285.27 -870.09 speed 16.01 health 100.00 fuel 3307.37 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
229 pos 256.85 283.66 -866.61 speed 16.01 health 100.00 fuel 3304.11 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
230 pos 241.32 282.06 -863.10 speed 16.01 health 100.00 fuel 3300.86 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
231 pos 225.79 280.45 -859.55 speed 16.00 health 100.00 fuel 3297.61 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
232 pos 210.28 278.84 -855.97 speed 16.00 health 100.00 fuel 3294.36 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
233 pos 194.77 277.24 -852.37 speed 16.00 health 100.00 fuel 3291.11 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
234 pos 179.26 275.64 -848.76 speed 16.00 health 100.00 fuel 3287.85 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
235 pos 163.76 274.03 -845.13 speed 16.00 health 100.00 fuel 3284.60 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
236 pos 148.25 272.43 -841.51 speed 16.00 health 100.00 fuel 3281.35 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
237 pos 132.74 270.83 -837.90 speed 16.01 health 100.00 fuel 3278.10 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
238 pos 117.23 269.24 -834.28 speed 16.01 health 100.00 fuel 3274.85 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
239 pos 101.71 267.64 -830.66 speed 16.01 health 100.00 fuel 3271.59 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
240 pos 86.19 266.04 -827.05 speed 16.02 health 100.00 fuel 3268.34 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
241 pos 70.67 264.44 -823.43 speed 16.02 health 100.00 fuel 3265.09 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
242 pos 55.14 262.84 -819.82 speed 16.03 health 100.00 fuel 3261.84 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
243 pos 39.61 261.25 -816.20 speed 16.03 health 100.00 fuel 3258.59 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
244 pos 24.07 259.65 -812.59 speed 16.04 health 100.00 fuel 3255.33 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
245 pos 8.52 258.05 -808.97 speed 16.04 health 100.00 fuel 3252.08 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
246 pos -7.03 256.45 -805.36 speed 16.05 health 100.00 fuel 3248.83 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
247 pos -22.58 254.86 -801.74 speed 16.05 health 100.00 fuel 3245.58 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
248 pos -38.14 253.26 -798.12 speed 16.06 health 100.00 fuel 3242.33 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
249 pos -53.71 251.66 -794.50 speed 16.06 health 100.00 fuel 3239.07 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
250 pos -69.28 250.06 -790.88 speed 16.07 health 100.00 fuel 3235.82 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
251 pos -84.85 248.46 -787.26 speed 16.06 health 100.00 fuel 3232.69 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
252 pos -100.41 246.86 -783.65 speed 16.04 health 100.00 fuel 3229.61 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
253 pos -115.95 245.26 -780.04 speed 16.03 health 100.00 fuel 3226.52 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
254 pos -131.48 243.66 -776.43 speed 16.02 health 100.00 fuel 3223.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
255 pos -147.00 242.07 -772.82 speed 16.01 health 100.00 fuel 3220.36 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
256 pos -162.51 240.47 -769.22 speed 16.00 health 100.00 fuel 3217.27 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
257 pos -178.01 238.87 -765.62 speed 15.99 health 100.00 fuel 3214.19 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
258 pos -193.51 237.28 -762.02 speed 15.98 health 100.00 fuel 3211.11 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
259 pos -208.99 235.68 -758.42 speed 15.98 health 100.00 fuel 3208.02 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
260 pos -224.48 234.09 -754.82 speed 15.97 health 100.00 fuel 3204.94 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
261 pos -239.96 232.49 -751.22 speed 15.97 health 100.00 fuel 3201.86 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
262 pos -255.43 230.90 -747.63 speed 15.96 health 100.00 fuel 3198.77 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
263 pos -270.90 229.30 -744.03 speed 15.96 health 100.00 fuel 3195.69 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
264 pos -286.37 227.71 -740.44 speed 15.96 health 100.00 fuel 3192.61 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
265 pos -301.84 226.11 -736.85 speed 15.96 health 100.00 fuel 3189.52 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
266 pos -317.31 224.52 -733.25 speed 15.96 health 100.00 fuel 3186.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
267 pos -332.77 222.93 -729.66 speed 15.96 health 100.00 fuel 3183.36 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
268 pos -348.24 221.34 -726.07 speed 15.96 health 100.00 fuel 3180.27 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
269 pos -363.71 219.74 -722.48 speed 15.96 health 100.00 fuel 3177.19 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
270 pos -379.17 218.15 -718.88 speed 15.96 health 100.00 fuel 3174.10 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
271 pos -394.64 216.56 -715.29 speed 15.96 health 100.00 fuel 3171.02 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
272 pos -410.11 214.96 -711.69 speed 15.96 health 100.00 fuel 3167.94 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
273 pos -425.59 213.37 -708.10 speed 15.97 health 100.00 fuel 3164.85 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
274 pos -441.06 211.78 -704.51 speed 15.97 health 100.00 fuel 3161.77 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
275 pos -456.54 210.18 -700.91 speed 15.97 health 100.00 fuel 3158.69 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
276 pos -472.02 208.59 -697.31 speed 15.97 health 100.00 fuel 3155.60 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
277 pos -487.50 207.00 -693.72 speed 15.98 health 100.00 fuel 3152.52 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
278 pos -502.99 205.40 -690.12 speed 15.98 health 100.00 fuel 3149.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
279 pos -518.48 203.81 -686.52 speed 15.98 health 100.00 fuel 3146.35 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
280 pos -533.97 202.22 -682.92 speed 15.99 health 100.00 fuel 3143.27 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
281 pos -549.47 200.62 -679.32 speed 15.99 health 100.00 fuel 3140.19 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
282 pos -564.97 199.02 -675.72 speed 16.00 health 100.00 fuel 3137.10 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
283 pos -580.48 197.43 -672.12 speed 16.00 health 100.00 fuel 3134.02 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
284 pos -595.99 195.83 -668.51 speed 16.01 health 100.00 fuel 3130.94 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
285 pos -611.51 194.23 -664.91 speed 16.01 health 100.00 fuel 3127.85 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
286 pos -627.03 192.63 -661.31 speed 16.01 health 100.00 fuel 3124.77 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
287 pos -642.55 191.03 -657.70 speed 16.02 health 100.00 fuel 3121.69 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
288 pos -658.08 189.43 -654.10 speed 16.02 health 100.00 fuel 3118.60 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
289 pos -673.61 187.83 -650.49 speed 16.03 health 100.00 fuel 3115.52 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
290 pos -689.15 186.23 -646.89 speed 16.03 health 100.00 fuel 3112.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
291 pos -704.69 184.63 -643.28 speed 16.04 health 100.00 fuel 3109.35 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
292 pos -720.23 183.03 -639.67 speed 16.04 health 100.00 fuel 3106.27 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
293 pos -735.78 181.43 -636.07 speed 16.04 health 100.00 fuel 3103.18 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
294 pos -751.33 179.83 -632.46 speed 16.05 health 100.00 fuel 3100.10 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
295 pos -766.89 178.23 -628.85 speed 16.05 health 100.00 fuel 3097.02 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
296 pos -782.45 176.63 -625.24 speed 16.06 health 100.00 fuel 3093.93 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
297 pos -798.01 175.02 -621.63 speed 16.06 health 100.00 fuel 3090.85 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
298 pos -813.58 173.42 -618.02 speed 16.06 health 100.00 fuel 3087.77 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
299 pos -829.16 171.82 -614.41 speed 16.07 health 100.00 fuel 3084.68 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
300 pos -844.73 170.22 -610.80 speed 16.07 health 100.00 fuel 3081.60 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
301 pos -860.31 168.61 -607.19 speed 16.08 health 100.00 fuel 3078.52 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
302 pos -875.89 167.01 -603.58 speed 16.06 health 100.00 fuel 3075.54 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
303 pos -891.45 165.41 -599.98 speed 16.04 health 100.00 fuel 3072.63 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
304 pos -907.00 163.81 -596.38 speed 16.02 health 100.00 fuel 3069.71 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
305 pos -922.52 162.21 -592.78 speed 16.01 health 100.00 fuel 3066.80 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
306 pos -938.03 160.61 -589.19 speed 15.99 health 100.00 fuel 3063.88 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
307 pos -953.53 159.02 -585.60 speed 15.98 health 100.00 fuel 3060.97 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
308 pos -969.02 157.43 -582.02 speed 15.98 health 100.00 fuel 3057.97 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
309 pos -984.50 155.85 -578.43 speed 15.97 health 100.00 fuel 3054.76 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
310 pos -999.99 154.31 -574.85 speed 15.96 health 100.00 fuel 3051.22 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
311 pos -1015.47 152.85 -571.27 speed 15.96 health 100.00 fuel 3047.29 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
312 pos -1030.96 151.51 -567.69 speed 15.91 health 100.00 fuel 3042.82 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
313 pos -1046.36 150.60 -564.13 speed 15.80 health 100.00 fuel 3037.82 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
314 pos -1061.74 150.00 -560.57 speed 15.81 health 100.00 fuel 3032.82 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
315 pos -1077.16 149.56 -557.01 speed 15.86 health 100.00 fuel 3027.82 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
316 pos -1092.63 149.25 -553.43 speed 15.90 health 100.00 fuel 3022.81 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
317 pos -1108.14 149.06 -549.85 speed 15.93 health 100.00 fuel 3017.81 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
318 pos -1123.68 148.99 -546.26 speed 15.96 health 100.00 fuel 3012.91 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
319 pos -1139.24 149.03 -542.67 speed 15.98 health 100.00 fuel 3008.10 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
320 pos -1154.81 149.17 -539.07 speed 16.00 health 100.00 fuel 3003.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
321 pos -1170.40 149.38 -535.47 speed 16.01 health 100.00 fuel 2998.96 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
322 pos -1186.00 149.64 -531.87 speed 16.02 health 100.00 fuel 2994.69 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
323 pos -1201.61 149.94 -528.27 speed 16.02 health 100.00 fuel 2990.63 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
324 pos -1217.22 150.26 -524.66 speed 16.03 health 100.00 fuel 2986.82 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
325 pos -1232.84 150.56 -521.06 speed 16.03 health 100.00 fuel 2983.23 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
326 pos -1248.46 150.84 -517.45 speed 16.04 health 100.00 fuel 2979.83 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
327 pos -1264.09 151.07 -513.85 speed 16.04 health 100.00 fuel 2976.62 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
328 pos -1279.72 151.23 -510.25 speed 16.04 health 100.00 fuel 2973.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
329 pos -1295.34 151.33 -506.64 speed 16.04 health 100.00 fuel 2970.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
330 pos -1310.98 151.36 -503.04 speed 16.05 health 100.00 fuel 2967.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
331 pos -1326.61 151.31 -499.43 speed 16.03 health 100.00 fuel 2964.69 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
332 pos -1342.23 151.20 -495.84 speed 16.02 health 100.00 fuel 2961.86 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
333 pos -1357.83 151.03 -492.24 speed 16.00 health 100.00 fuel 2958.93 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
334 pos -1373.41 150.81 -488.65 speed 15.99 health 100.00 fuel 2955.92 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
335 pos -1388.99 150.55 -485.06 speed 15.98 health 100.00 fuel 2952.76 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
336 pos -1404.56 150.27 -481.48 speed 15.98 health 100.00 fuel 2949.45 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
337 pos -1420.12 149.99 -477.89 speed 15.97 health 100.00 fuel 2945.97 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
338 pos -1435.68 149.71 -474.31 speed 15.96 health 100.00 fuel 2942.31 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
339 pos -1451.24 149.47 -470.73 speed 15.96 health 100.00 fuel 2938.49 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
340 pos -1466.80 149.26 -467.15 speed 15.96 health 100.00 fuel 2934.51 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
341 pos -1482.35 149.10 -463.58 speed 15.96 health 100.00 fuel 2930.42 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
342 pos -1497.91 149.00 -460.00 speed 15.96 health 100.00 fuel 2926.25 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
343 pos -1513.45 148.96 -456.42 speed 15.95 health 100.00 fuel 2922.08 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
344 pos -1528.99 148.98 -452.85 speed 15.94 health 100.00 fuel 2917.91 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
345 pos -1544.53 149.05 -449.28 speed 15.93 health 100.00 fuel 2913.75 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
346 pos -1560.06 149.18 -445.72 speed 15.94 health 100.00 fuel 2909.58 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
347 pos -1575.60 149.35 -442.15 speed 15.96 health 100.00 fuel 2905.41 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
348 pos -1591.16 149.55 -438.57 speed 15.98 health 100.00 fuel 2901.33 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
349 pos -1606.74 149.78 -435.00 speed 15.99 health 100.00 fuel 2897.40 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
350 pos -1622.33 150.01 -431.42 speed 16.00 health 100.00 fuel 2893.61 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
351 pos -1637.94 150.23 -427.84 speed 16.01 health 100.00 fuel 2889.97 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
352 pos -1653.55 150.44 -424.26 speed 16.02 health 100.00 fuel 2886.47 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
353 pos -1669.16 150.61 -420.67 speed 16.02 health 100.00 fuel 2883.12 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
354 pos -1684.78 150.74 -417.09 speed 16.03 health 100.00 fuel 2879.82 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
355 pos -1700.41 150.83 -413.51 speed 16.03 health 100.00 fuel 2876.65 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
356 pos -1716.03 150.86 -409.93 speed 16.03 health 100.00 fuel 2873.49 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
357 pos -1731.66 150.85 -406.35 speed 16.04 health 100.00 fuel 2870.33 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
358 pos -1747.29 150.78 -402.77 speed 16.04 health 100.00 fuel 2867.16 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
359 pos -1762.92 150.68 -399.19 speed 16.03 health 100.00 fuel 2864.00 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
360 pos -1778.54 150.53 -395.61 speed 16.01 health 100.00 fuel 2860.83 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
361 pos -1794.14 150.37 -392.04 speed 16.00 health 100.00 fuel 2857.58 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
362 pos -1810.26 150.18 -388.35 speed 15.99 health 100.00 fuel 2854.11 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
363 pos -1825.84 149.99 -384.79 speed 15.98 health 100.00 fuel 2850.61 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
364 pos -1841.41 149.81 -381.23 speed 15.98 health 100.00 fuel 2846.99 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
365 pos -1856.98 149.64 -377.67 speed 15.97 health 100.00 fuel 2843.27 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
366 pos -1872.55 149.50 -374.11 speed 15.97 health 100.00 fuel 2839.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
367 pos -1888.12 149.39 -370.55 speed 15.97 health 100.00 fuel 2835.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
368 pos -1903.68 149.32 -367.00 speed 15.97 health 100.00 fuel 2831.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
369 pos -1919.25 149.30 -363.44 speed 15.96 health 100.00 fuel 2827.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
370 pos -1934.81 149.31 -359.89 speed 15.96 health 100.00 fuel 2823.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
371 pos -1950.37 149.36 -356.34 speed 15.96 health 100.00 fuel 2819.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
372 pos -1965.93 149.45 -352.79 speed 15.96 health 100.00 fuel 2815.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
373 pos -1981.49 149.56 -349.24 speed 15.98 health 100.00 fuel 2811.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
374 pos -1997.08 149.70 -345.68 speed 15.99 health 100.00 fuel 2807.57 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
375 pos -2012.68 149.86 -342.13 speed 16.00 health 100.00 fuel 2803.74 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
376 pos -2028.29 150.01 -338.57 speed 16.01 health 100.00 fuel 2800.00 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
377 pos -2043.90 150.17 -335.01 speed 16.02 health 100.00 fuel 2796.34 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
378 pos -2059.53 150.30 -331.45 speed 16.02 health 100.00 fuel 2792.83 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
379 pos -2075.15 150.42 -327.90 speed 16.03 health 100.00 fuel 2789.32 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
380 pos -2090.78 150.51 -324.34 speed 16.03 health 100.00 fuel 2785.98 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
381 pos -2106.41 150.57 -320.79 speed 16.03 health 100.00 fuel 2782.65 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
382 pos -2122.05 150.59 -317.23 speed 16.04 health 100.00 fuel 2779.32 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
383 pos -2137.69 150.58 -313.68 speed 16.04 health 100.00 fuel 2775.99 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
384 pos -2153.33 150.53 -310.12 speed 16.05 health 100.00 fuel 2772.65 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
385 pos -2168.98 150.46 -306.57 speed 16.04 health 100.00 fuel 2769.32 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
386 pos -2184.62 150.36 -303.02 speed 16.04 health 100.00 fuel 2765.99 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
387 pos -2200.25 150.24 -299.47 speed 16.02 health 100.00 fuel 2762.66 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
388 pos -2215.86 150.11 -295.93 speed 16.01 health 100.00 fuel 2759.23 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
389 pos -2231.46 149.98 -292.39 speed 15.99 health 100.00 fuel 2755.72 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
390 pos -2247.06 149.86 -288.85 speed 15.99 health 100.00 fuel 2752.11 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
391 pos -2262.65 149.74 -285.32 speed 15.98 health 100.00 fuel 2748.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
392 pos -2278.22 149.65 -281.79 speed 15.98 health 100.00 fuel 2744.68 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
393 pos -2293.80 149.58 -278.27 speed 15.98 health 100.00 fuel 2740.85 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
394 pos -2309.38 149.53 -274.74 speed 15.97 health 100.00 fuel 2737.02 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
395 pos -2324.95 149.51 -271.22 speed 15.96 health 100.00 fuel 2733.19 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
396 pos -2340.51 149.52 -267.70 speed 15.95 health 100.00 fuel 2729.36 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
397 pos -2356.06 149.56 -264.19 speed 15.94 health 100.00 fuel 2725.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
398 pos -2371.61 149.62 -260.67 speed 15.94 health 100.00 fuel 2721.70 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
399 pos -2387.16 149.70 -257.16 speed 15.94 health 100.00 fuel 2717.87 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
400 pos -2402.72 149.80 -253.65 speed 15.96 health 100.00 fuel 2714.04 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
401 pos -2418.28 149.91 -250.14 speed 15.95 health 100.00 fuel 2710.10 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
402 pos -2432.67 150.24 -246.24 speed 12.67 health 100.00 fuel 2705.45 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
403 pos -2443.47 151.01 -241.11 speed 11.77 health 100.00 fuel 2700.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
404 pos -2453.42 151.91 -234.93 speed 11.74 health 100.00 fuel 2695.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
405 pos -2462.72 152.86 -227.83 speed 11.76 health 100.00 fuel 2690.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
406 pos -2471.32 153.82 -219.84 speed 11.80 health 100.00 fuel 2685.44 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
407 pos -2479.12 154.74 -211.01 speed 11.84 health 100.00 fuel 2680.43 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
408 pos -2486.03 155.61 -201.41 speed 11.89 health 100.00 fuel 2675.43 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
409 pos -2491.97 156.39 -191.13 speed 11.93 health 100.00 fuel 2670.43 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
410 pos -2496.84 157.08 -180.24 speed 11.97 health 100.00 fuel 2665.43 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
411 pos -2500.57 157.66 -168.87 speed 12.01 health 100.00 fuel 2660.42 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
412 pos -2503.08 158.11 -157.12 speed 12.05 health 100.00 fuel 2655.42 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
413 pos -2504.34 158.44 -145.13 speed 12.08 health 100.00 fuel 2650.42 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
414 pos -2504.29 158.63 -133.04 speed 12.11 health 100.00 fuel 2645.42 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
415 pos -2502.92 158.68 -120.99 speed 12.14 health 100.00 fuel 2640.41 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
416 pos -2500.22 158.60 -109.15 speed 12.17 health 100.00 fuel 2635.41 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
417 pos -2496.21 158.39 -97.65 speed 12.19 health 100.00 fuel 2630.41 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
418 pos -2490.93 158.05 -86.66 speed 12.21 health 100.00 fuel 2625.41 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
419 pos -2484.43 157.60 -76.33 speed 12.22 health 100.00 fuel 2620.40 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
420 pos -2476.80 157.05 -66.80 speed 12.23 health 100.00 fuel 2615.40 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
421 pos -2468.13 156.42 -58.21 speed 12.23 health 100.00 fuel 2610.40 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
422 pos -2458.53 155.74 -50.67 speed 12.23 health 100.00 fuel 2605.40 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
423 pos -2448.15 155.01 -44.28 speed 12.21 health 100.00 fuel 2600.39 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
424 pos -2437.12 154.28 -39.13 speed 12.19 health 100.00 fuel 2595.39 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
425 pos -2425.61 153.58 -35.27 speed 12.16 health 100.00 fuel 2590.39 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
426 pos -2413.77 152.94 -32.72 speed 12.11 health 100.00 fuel 2585.39 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
427 pos -2401.75 152.41 -31.47 speed 12.12 health 100.00 fuel 2580.38 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
428 pos -2389.53 152.01 -31.24 speed 12.37 health 100.00 fuel 2575.38 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
429 pos -2377.03 151.76 -31.69 speed 12.63 health 100.00 fuel 2570.38 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
430 pos -2364.29 151.71 -32.62 speed 12.94 health 100.00 fuel 2565.38 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
431 pos -2351.20 151.75 -33.69 speed 13.31 health 100.00 fuel 2560.37 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
432 pos -2337.74 151.85 -34.89 speed 13.71 health 100.00 fuel 2555.37 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
433 pos -2323.88 151.98 -36.22 speed 14.12 health 100.00 fuel 2550.37 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
434 pos -2309.61 152.10 -37.70 speed 14.54 health 100.00 fuel 2545.42 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
435 pos -2294.99 152.20 -39.31 speed 14.87 health 100.00 fuel 2540.92 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
436 pos -2280.07 152.25 -41.05 speed 15.14 health 100.00 fuel 2536.88 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
437 pos -2264.95 152.11 -42.95 speed 15.33 health 100.00 fuel 2533.50 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
438 pos -2249.75 151.05 -45.23 speed 15.48 health 100.00 fuel 2530.22 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
439 pos -2234.59 148.72 -47.75 speed 15.61 health 100.00 fuel 2527.67 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
440 pos -2219.46 145.60 -50.34 speed 15.71 health 100.00 fuel 2526.11 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
441 pos -2204.30 142.16 -52.93 speed 15.79 health 100.00 fuel 2524.71 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
442 pos -2189.12 138.58 -55.51 speed 15.84 health 100.00 fuel 2523.46 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
443 pos -2173.91 134.87 -58.08 speed 15.87 health 100.00 fuel 2522.21 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
444 pos -2158.71 131.05 -60.63 speed 15.89 health 100.00 fuel 2520.93 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
445 pos -2143.50 127.17 -63.16 speed 15.90 health 100.00 fuel 2519.22 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
446 pos -2128.29 123.32 -65.65 speed 15.74 health 100.00 fuel 2516.39 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
447 pos -2113.93 120.85 -67.75 speed 14.21 health 100.00 fuel 2511.73 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
448 pos -2099.98 119.59 -69.58 speed 14.13 health 100.00 fuel 2506.72 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
449 pos -2085.89 118.76 -71.34 speed 14.35 health 100.00 fuel 2501.72 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
450 pos -2071.53 118.07 -73.09 speed 14.61 health 100.00 fuel 2496.72 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
451 pos -2056.89 117.49 -74.84 speed 14.90 health 100.00 fuel 2491.72 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
452 pos -2041.96 116.97 -76.58 speed 15.16 health 100.00 fuel 2487.23 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
453 pos -2026.80 116.43 -78.29 speed 15.36 health 100.00 fuel 2483.60 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
454 pos -2011.47 115.74 -79.95 speed 15.50 health 100.00 fuel 2480.73 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
455 pos -1996.04 114.25 -81.38 speed 15.63 health 100.00 fuel 2478.16 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
456 pos -1980.55 112.19 -82.66 speed 15.72 health 100.00 fuel 2476.20 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
457 pos -1965.01 109.96 -83.89 speed 15.77 health 100.00 fuel 2474.37 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
458 pos -1949.44 107.63 -85.09 speed 15.81 health 100.00 fuel 2472.41 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
459 pos -1933.84 105.22 -86.25 speed 15.84 health 100.00 fuel 2470.08 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
460 pos -1918.21 102.81 -87.36 speed 15.86 health 100.00 fuel 2467.16 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
461 pos -1902.56 100.49 -88.42 speed 15.79 health 100.00 fuel 2463.45 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
462 pos -1887.08 98.85 -89.25 speed 15.50 health 100.00 fuel 2458.51 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
463 pos -1871.61 97.73 -89.93 speed 15.58 health 100.00 fuel 2453.54 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
464 pos -1856.02 96.77 -90.56 speed 15.68 health 100.00 fuel 2448.85 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
465 pos -1840.33 95.93 -91.16 speed 15.76 health 100.00 fuel 2444.47 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
466 pos -1824.56 95.15 -91.72 speed 15.83 health 100.00 fuel 2440.59 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
467 pos -1808.73 94.38 -92.23 speed 15.88 health 100.00 fuel 2437.35 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
468 pos -1792.86 93.55 -92.69 speed 15.92 health 100.00 fuel 2434.79 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
469 pos -1776.99 92.20 -92.99 speed 15.94 health 100.00 fuel 2432.53 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
470 pos -1761.15 90.26 -93.15 speed 15.96 health 100.00 fuel 2430.75 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
471 pos -1745.33 88.12 -93.29 speed 15.96 health 100.00 fuel 2429.08 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
472 pos -1729.53 85.87 -93.42 speed 15.96 health 100.00 fuel 2427.33 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
473 pos -1713.74 83.54 -93.57 speed 15.96 health 100.00 fuel 2425.28 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
474 pos -1697.96 81.18 -93.72 speed 15.96 health 100.00 fuel 2422.74 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
475 pos -1682.18 78.86 -93.89 speed 15.95 health 100.00 fuel 2419.55 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
476 pos -1666.44 76.76 -94.07 speed 15.72 health 100.00 fuel 2415.36 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
477 pos -1650.86 75.42 -94.31 speed 15.64 health 100.00 fuel 2410.36 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
478 pos -1635.20 74.38 -94.56 speed 15.74 health 100.00 fuel 2405.64 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
479 pos -1619.46 73.47 -94.81 speed 15.80 health 100.00 fuel 2401.20 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
480 pos -1603.65 72.65 -95.08 speed 15.86 health 100.00 fuel 2397.13 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
481 pos -1587.78 71.87 -95.35 speed 15.90 health 100.00 fuel 2393.62 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
482 pos -1571.88 71.08 -95.62 speed 15.94 health 100.00 fuel 2390.78 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
483 pos -1555.96 70.12 -95.89 speed 15.96 health 100.00 fuel 2388.49 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
484 pos -1540.09 68.41 -96.13 speed 15.98 health 100.00 fuel 2386.46 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
485 pos -1524.25 66.30 -96.36 speed 15.98 health 100.00 fuel 2384.79 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
486 pos -1508.42 64.06 -96.59 speed 15.98 health 100.00 fuel 2383.12 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
487 pos -1492.62 61.73 -96.81 speed 15.97 health 100.00 fuel 2381.22 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
488 pos -1476.83 59.34 -97.04 speed 15.97 health 100.00 fuel 2378.91 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
489 pos -1461.05 56.97 -97.25 speed 15.96 health 100.00 fuel 2376.00 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
490 pos -1445.26 54.70 -97.47 speed 15.86 health 100.00 fuel 2372.28 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
491 pos -1429.65 53.15 -97.65 speed 15.63 health 100.00 fuel 2367.32 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
492 pos -1414.01 52.06 -97.82 speed 15.72 health 100.00 fuel 2362.56 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
493 pos -1398.28 51.12 -97.99 speed 15.79 health 100.00 fuel 2358.11 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
494 pos -1382.48 50.28 -98.16 speed 15.85 health 100.00 fuel 2353.95 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
495 pos -1366.63 49.51 -98.32 speed 15.89 health 100.00 fuel 2350.31 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
496 pos -1350.73 48.74 -98.48 speed 15.93 health 100.00 fuel 2347.29 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
497 pos -1334.81 47.89 -98.64 speed 15.96 health 100.00 fuel 2344.91 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
498 pos -1318.39 46.34 -98.79 speed 15.97 health 100.00 fuel 2342.68 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
499 pos -1302.54 44.28 -98.93 speed 15.98 health 100.00 fuel 2340.97 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
500 pos -1286.71 42.07 -99.07 speed 15.98 health 100.00 fuel 2339.30 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
501 pos -1270.91 39.75 -99.20 speed 15.97 health 100.00 fuel 2337.48 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
502 pos -1255.12 37.37 -99.33 speed 15.97 health 100.00 fuel 2335.30 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
503 pos -1239.33 34.98 -99.45 speed 15.96 health 100.00 fuel 2332.57 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
504 pos -1223.55 32.66 -99.57 speed 15.94 health 100.00 fuel 2329.10 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
505 pos -1207.85 30.89 -99.66 speed 15.74 health 100.00 fuel 2324.29 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
506 pos -1192.13 29.61 -99.73 speed 15.81 health 100.00 fuel 2319.57 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
507 pos -1176.34 28.51 -99.80 speed 15.85 health 100.00 fuel 2315.23 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
508 pos -1160.50 27.55 -99.86 speed 15.89 health 100.00 fuel 2310.90 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
509 pos -1144.61 26.70 -99.92 speed 15.92 health 100.00 fuel 2306.65 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
510 pos -1128.69 25.97 -99.98 speed 15.95 health 100.00 fuel 2302.52 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
511 pos -1112.74 25.33 -100.04 speed 15.97 health 100.00 fuel 2298.54 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
512 pos -1096.77 24.77 -100.10 speed 15.98 health 100.00 fuel 2294.74 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
513 pos -1080.79 24.25 -100.15 speed 16.00 health 100.00 fuel 2291.12 ammo wep_01=579 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
514 pos -1064.79 23.77 -100.20 speed 16.01 health 100.00 fuel 2287.65 ammo wep_01=557 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
515 pos -1048.79 23.29 -100.25 speed 16.01 health 100.00 fuel 2284.34 ammo wep_01=527 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:awake 3:awake 4:awake
516 pos -1032.78 22.82 -100.30 speed 16.02 health 100.00 fuel 2281.17 ammo wep_01=499 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
517 pos -1016.94 22.44 -100.34 speed 14.81 health 100.00 fuel 2278.01 ammo wep_01=499 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
518 pos -1005.59 23.89 -100.32 speed 9.74 health 100.00 fuel 2274.85 ammo wep_01=499 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
519 pos -997.36 26.23 -100.30 speed 8.88 health 100.00 fuel 2271.89 ammo wep_01=499 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
520 pos -997.36 26.23 -100.30 speed 8.88 health 100.00 fuel 2271.89 ammo wep_01=499 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
521 pos -997.36 26.23 -100.30 speed 8.88 health 100.00 fuel 2271.89 ammo wep_01=499 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
522 pos -997.08 26.32 -100.30 speed 8.88 health 100.00 fuel 2271.79 ammo wep_01=499 wep_04=0 wep_05=4 wep_06=0 target none objectives 1:done 2:done 3:awake 4:awake
