// The rule that turns the player's name into a saved-game path. The name is
// typed by the player, so it reaches the file system only when it is safe.
#pragma once
#include <string>

// The longest name the PlayerName setting keeps.
enum { QAPP_SAVE_NAME_MAX = 20 };

// 1 when name may be used as a file name as it stands: 1 to QAPP_SAVE_NAME_MAX
// printable ASCII characters, none of \ / : * ? " < > | or ".", and no blank
// at either end. Anything else is refused, never repaired, so that two
// players can never end up sharing one file.
int qAppIsSafeSaveName(const char* name);

// "SavedGames\<name>", or an empty text when the name is empty or unsafe
// (callers then neither save nor load).
std::string qAppSaveGamePath(const char* player_name);
