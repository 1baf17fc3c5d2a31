// The map page's reader on arbitrary bytes, then a fit and draws: every line
// kept holds 1 to 1023 points read whole from the input, the extent takes
// in every line, the fitted scale is finite, and a second read of the same
// bytes gives the same lines, none of the first read's kept.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzz_files.h"
#include "game/hud/CHudMapPage.h"
#include "game/world/Vehicle.h"
#include "qClass/kwNode.h"
#include "qClass/kwWorld.h"

namespace {
const auto check = fuzzCheck;

int lineCount(const CHudMapPage& page, size_t* points) {
  int n = 0;
  *points = 0;
  for (const CMapLine* l = page.lines; l; l = l->next) {
    check(l->count >= 1 && l->count <= CHudMapPage::kMaxLinePoints);
    *points += static_cast<size_t>(l->count);
    ++n;
  }
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CHudMapPage page;
  const int read = page.ReadMapFile(data, size);
  check(read == (size >= 32 && data[0] == 5 && data[1] == 0 && data[2] == 0 && data[3] == 0));
  check(page.loaded == read);
  size_t points = 0;
  const int lines = lineCount(page, &points);
  check(32 + 11 * static_cast<size_t>(lines) + 12 * points <= (read ? size : 32));
  for (const CMapLine* l = page.lines; l; l = l->next) {
    // NaN bounds compare false: only ordered ones are held to the extent.
    if (l->bounds[0] == l->bounds[0] && page.extent[0] == page.extent[0]) check(page.extent[0] <= l->bounds[0]);
    if (l->bounds[5] == l->bounds[5] && page.extent[5] == page.extent[5]) check(page.extent[5] >= l->bounds[5]);
  }

  World record = {};
  record.origin_x = -2000;
  record.origin_z = 2000;
  record.extent_x = 4000;
  record.extent_z = -4000;
  Node world = {};
  world.class_type = KW_CLASS_WORLD;
  world.class_data = &record;
  CVehicle vehicle;
  std::memset(&vehicle.matrix, 0, sizeof vehicle.matrix);
  vehicle.matrix.r[0][0] = vehicle.matrix.r[1][1] = vehicle.matrix.r[2][2] = 1;
  g_map_world = &world;
  // The first demo mission's theatre.
  HudSetMissionId(101);
  CHudMapPage::FollowVehicle(&vehicle);
  page.SetRect(10, 10, 160, 130);
  page.FitBounds();
  for (int i = 0; i < 3; ++i) page.Draw(0.02f);
  check(std::isfinite(page.scale.x) || !std::isfinite(page.extent[3] - page.extent[0]));

  // Again into the same page: the old lines are gone, the new ones the same.
  page.ReadMapFile(data, size);
  size_t again = 0;
  check(lineCount(page, &again) == lines && again == points);
  g_map_world = nullptr;
  CHudMapPage::FollowVehicle(nullptr);
  return 0;
}
