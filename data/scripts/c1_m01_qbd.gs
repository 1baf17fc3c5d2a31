# The first demo mission's world with the compiled archives: the world is
# already one compiled file, so both forms build it the same way.
source c1_m01.gs
