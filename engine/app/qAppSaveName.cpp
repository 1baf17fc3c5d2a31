// The player-name rule for saved-game paths.
#include "app/qAppSaveName.h"

#include <cstring>

int qAppIsSafeSaveName(const char* name) {
  if (!name) return 0;
  size_t n = std::strlen(name);
  if (n == 0 || n > QAPP_SAVE_NAME_MAX) return 0;
  if (name[0] == ' ' || name[n - 1] == ' ') return 0;  // Windows drops trailing blanks
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c > 0x7e) return 0;
    // "." is refused as well: it rules out "..", and a name like "Ann.000"
    // would otherwise land on the pilot file of "Ann".
    if (std::strchr("\\/:*?\"<>|.", c)) return 0;
  }
  return 1;
}

std::string qAppSaveGamePath(const char* player_name) {
  if (!qAppIsSafeSaveName(player_name)) return {};
  return std::string("SavedGames\\") + player_name;
}
