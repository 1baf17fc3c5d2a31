// The new-game page's list frame and name field, for "artgen newgame".
#pragma once
#include <string>

bool writeNewGameArt(const std::string& dir);
