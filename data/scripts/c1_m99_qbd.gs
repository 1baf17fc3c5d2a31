# The instant-action sortie's world with the compiled archives: the same file.
source c1_m99.gs
