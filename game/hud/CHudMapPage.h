// The MFD's map page: a plan view of the theatre drawn as green outlines
// from the theatre's map file (".qmap"), with the navigation markers as
// small symbols and the followed aircraft as a grey arrow. The HUD owns one,
// which the MFDs of all views share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/hud/CHudElement.h"
#include "game/hud/CHudSymbols.h"
#include "qMath/qMath.h"
#include "qTwoD/CTwoDPrimitives.h"
#include "qVideo/qVideo.h"

struct CVehicle;
struct Node;
struct QSndSound;
class CHudMapPage;

// One marker as the page draws it. `live`: for objective markers (kinds 0
// and 1), the objective is awake, not completed and has a view.
struct HudMapMarker {
  Vec3 position = {};
  int32_t kind = 0;
  int32_t selected = 0;
  int32_t live = 0;
};
enum : int32_t { HUD_MARKER_PRI = 0, HUD_MARKER_SEC = 1, HUD_MARKER_LZ = 2, HUD_MARKER_WP = 3 };

// The mission's id, set by the mission whenever it changes: the page draws
// the theatre id / 100.
void HudSetMissionId(int id);

// The vehicle the arrow follows and the world whose partition bounds the
// arrow and the markers; the draw check of the close zoom.
extern CVehicle* g_map_vehicle;
extern Node* g_map_world;
extern int32_t g_map_zoom_check_counter;

// One record of the map file.
struct CMapLine {
  // Reads one record at data[*at] of size bytes: 0, with *at unmoved, when
  // the record is cut short or its point count is not 1..1023.
  int Read(const uint8_t* data, size_t size, size_t* at);
  void Draw(CHudMapPage* page);
  // The outline in the 3D view through the current camera: each segment,
  // the closing one too, cut at the near depth, its screen points doubled,
  // in the second colour, clipped to the page's frame.
  void DrawOverlay(const CHudMapPage* page) const;

  float bounds[6] = {};
  CMapLine* next = nullptr;
  uint8_t color[3] = {255, 255, 255};
  int32_t count = 0;
  std::unique_ptr<Vec3[]> points;
  int32_t record_word = -1;
  int32_t marker_point = -1;
  int32_t blinking = 0;
  float blink_time = 0;
  uint32_t colors = 0;  // low half the line colour, high half the second
};

class CHudMapPage : public CHudElement {
 public:
  enum { kDrawPoints = 1024, kMaxLinePoints = kDrawPoints - 1 };

  CHudMapPage();
  ~CHudMapPage() override;
  CHudMapPage(const CHudMapPage&) = delete;
  CHudMapPage& operator=(const CHudMapPage&) = delete;

  // POSITION, DIMS, BACKDROP_COLOR.
  void Read(QRdrNode* block) override;
  // Moves the frame's top-left corner, keeping its size.
  void SetPosition(int x, int y) override;
  void SetRect(int left, int top, int right, int bottom);
  // At the MFD's attach: keeps a loaded map, else resets the page.
  void SetFrame(int x, int y, int width, int height);
  // "maps\m%d.qmap", then "..\data\common\maps\m%d.qmap"; 1 when one was read.
  int LoadMissionMap(int theatre);
  int OpenMapFile(const char* path);
  // The whole file in memory: 0 for a header cut short or a version not 5.
  int ReadMapFile(const uint8_t* data, size_t size);
  // 0 when already open; else fits the scale to the extent and opens.
  int FitBounds();
  static void FollowVehicle(CVehicle* vehicle);
  void Update(float dt) override;
  void Draw(float dt);
  // A world point on the page.
  QRndrPoint Transform(const Vec3& p) const;
  // The lines freed, the extent and the header cleared; not loaded.
  void FreeLines();
  void DrawMarker(const Vec3& position, uint32_t rgb, int selected, int kind);

  QVidRect frame = {};
  int32_t version = 0, header_word = 0;
  float extent[6] = {};
  CMapLine* lines = nullptr;
  int32_t loaded = 0;
  Node* world = nullptr;
  int32_t centre_x = 0, centre_y = 0;
  std::string file_name;
  QSndSound* snd_on = nullptr;
  QSndSound* snd_off = nullptr;
  QSndSound* snd_click = nullptr;
  int32_t open = 0;
  int32_t overlay = 0;  // nothing switches it on
  int32_t scaling = 0;
  const Vec3* reference = nullptr;
  Vec3 zoom_point = {};
  int32_t zoom_on = 0;
  Vec3 own_point = {};
  Vec3 scale = {};
  float blend = 0;
  float zoom = 1.0f;
  Vec3 scale_from = {}, scale_to = {};
  float frame_time = 0;
  CTwoDPolygon backdrop;
  uint32_t backdrop_color = 0;
  CTwoDPolygon arrow;
  CHudSymbol symbol;
  QRndrPoint draw_buffer[kDrawPoints] = {};
};
