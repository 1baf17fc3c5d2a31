# The second demo mission's world with the compiled archives: the same file.
source c1_m05.gs
