// The kills scoreboard of a network game: a "Player"/"Kills" header and up
// to eight rows sorted by kills, each in its player's colour. Its layout
// blends between the in-flight values and the after-action ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/hud/CHudElement.h"
#include "qTwoD/CTwoDText.h"

struct QRdrNode;

// The player record the scoreboard takes: id, name, kills and colour (an RGB
// word, red in the low byte).
struct HudScorePlayer {
  int32_t id = 0;
  const char* name = "";
  int32_t kills = 0;
  uint32_t colour = 0;
};

class CHudNetplay : public CHudElement {
 public:
  enum { kRows = 8, kNameMax = 63 };
  struct Entry {
    int32_t id;
    std::string name;
    int32_t kills;
    uint32_t colour;
  };
  struct Value {
    int32_t from, to, current;
  };
  struct Row {
    CTwoDText name_text;
    CTwoDText kills_text;
  };

  CHudNetplay();
  // The six NETPLAY entries, then the in-flight layout.
  void Read(QRdrNode* block) override;
  void ReadLayout(QRdrNode* block);
  void SetBlend(float f);
  void Relayout();
  void AddPlayer(const HudScorePlayer& player);
  void UpdatePlayer(const HudScorePlayer& player);
  void RemovePlayer(int32_t id);
  // 1 when the first entry after sorting is the player's.
  int Leads(int32_t local_id);

  CTwoDText player_header;
  CTwoDText kills_header;
  Row rows[kRows];
  std::vector<Entry> entries;
  Value x{0, 0, 0}, y{0, 0, 0}, row_step{0, 0, 0}, kills_dx{20, 20, 20}, fifth{50, 50, 50}, font_height{8, 8, 8},
      font_width{6, 6, 6};

 private:
  void restyle(CTwoDText& text, uint32_t colour);
};

// The program's scoreboard (in the HUD root).
void HudScoreboardSetBlend(float f);
void HudScoreboardTick(float dt);
void HudScoreboardAdd(const HudScorePlayer& player);
void HudScoreboardUpdate(const HudScorePlayer& player);
void HudScoreboardRemove(int32_t id);
int HudScoreboardLocalLeads();
