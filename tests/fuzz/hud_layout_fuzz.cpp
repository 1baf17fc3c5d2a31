// The HUD layout's reader ("hud_v2.qrd") on arbitrary node streams: every
// block read into a fresh HUD. What it keeps stays within its widgets: the
// ladder's and the lines' counts, and a velocity circle whose square (the hit
// test's) cannot overflow.
#include <cstdint>
#include <memory>
#include <span>

#include "fuzz_files.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudAimpoint.h"
#include "qReader/qRdr.h"

namespace {

const auto check = fuzzCheck;

void checkAimpoint(const CHudAimpoint& a) {
  check(a.pitch_line_count >= 0 && a.pitch_line_count <= CHudAimpoint::kPitchLines);
  check(a.line_count >= 0 && a.line_count <= CHudAimpoint::kLines);
  const int r = a.velocity_circle.radius;
  check(r >= 0 && r <= CHudAimpoint::kMaxCircleRadius);
  check(a.velocity_circle.hit_radius_squared == r * r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QRdrNode tree{};
  if (!qRdrRead(std::span<const uint8_t>(data, size), &tree)) return 0;
  auto hud = std::make_unique<CHud>();
  hud->ReadLayoutTree(&tree);
  qRdrFreeNode(&tree);
  checkAimpoint(hud->third_person_view.aimpoint);
  checkAimpoint(hud->virtual_cockpit_view.aimpoint);
  hud.reset();
  return 0;
}
