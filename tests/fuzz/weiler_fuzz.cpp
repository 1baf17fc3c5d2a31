// The polygon clipper on arbitrary polygons of a small grid, where collinear
// points, shared edges, touching vertices and zero areas are the rule: every
// clip answers one of its codes with well-formed tables, never crashes or
// hangs, and a second clip of the same subject gives the same answer.
//
// Input: whitespace is skipped; of every other byte the low four bits are a
// value. The first value is the region's point count, the rest are (a, b)
// pairs, region first, then the subject. A first byte with the top bit set
// moves both polygons far from the origin.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qGeometry/qGeoWeiler.h"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

void checkResult(int32_t code, const WeilerResult& r) {
  check(code >= WEILER_ERROR && code <= WEILER_REGION_INSIDE);
  if (code == WEILER_ERROR || code == WEILER_DISJOINT) {
    for (const auto& t : r.table) check(t.empty());
    check(r.points.empty());
    return;
  }
  size_t next = 0;
  for (const auto& t : r.table)
    for (const WeilerContour& c : t) {
      check(c.point_count >= 3);
      check(c.first >= 0 && static_cast<size_t>(c.first) == next);
      next += static_cast<size_t>(c.point_count);
      check(next <= r.points.size());
    }
  check(next == r.points.size());
  for (const WeilerPoint& p : r.points) check(std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.h));
  if (code == WEILER_CROSSING) check(!r.table[0].empty());
  if (code == WEILER_SUBJECT_INSIDE) check(r.table[0].size() == 1 && r.table[1].empty() && r.table[2].empty());
  if (code == WEILER_REGION_INSIDE) check(r.table[0].size() == 1 && r.table[1].size() == 1);
}

bool same(const WeilerResult& x, const WeilerResult& y) {
  for (int t = 0; t < 3; ++t) {
    if (x.table[t].size() != y.table[t].size()) return false;
    for (size_t i = 0; i < x.table[t].size(); ++i)
      if (x.table[t][i].point_count != y.table[t][i].point_count || x.table[t][i].first != y.table[t][i].first)
        return false;
  }
  return x.points.size() == y.points.size() &&
         (x.points.empty() || std::memcmp(x.points.data(), y.points.data(), x.points.size() * sizeof(WeilerPoint)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int> values;
  bool far = size > 0 && (data[0] & 0x80);
  for (size_t i = 0; i < size && values.size() < 401; ++i) {
    uint8_t c = data[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    values.push_back(c & 15);
  }
  if (values.empty()) return 0;
  const float offset = far ? 70000.0f : 0.0f;
  size_t region_count = static_cast<size_t>(values[0]);
  std::vector<WeilerPoint> region, subject;
  for (size_t i = 1; i + 1 < values.size(); i += 2) {
    float a = static_cast<float>(values[i]) + offset, b = static_cast<float>(values[i + 1]) - offset;
    WeilerPoint p = {a, b, static_cast<float>(values[i] - values[i + 1])};
    (region.size() < region_count ? region : subject).push_back(p);
  }

  WeilerRegion* r = weiler_init(region.data(), static_cast<int>(region.size()), 0);
  if (!r) return 0;
  const WeilerPoint* kept = nullptr;
  int n = weiler_region_points(r, &kept);
  check(n >= 3 && n <= static_cast<int>(region.size()) && kept != nullptr);

  WeilerResult first, second;
  int32_t code = weiler_clip(r, 7, subject.data(), static_cast<int>(subject.size()), &first);
  checkResult(code, first);
  check(weiler_clip(r, 7, subject.data(), static_cast<int>(subject.size()), &second) == code);
  check(same(first, second));
  // Only the asked-for tables, with the same answer.
  check(weiler_clip(r, WEILER_INSIDE, subject.data(), static_cast<int>(subject.size()), &second) == code);
  check(second.table[1].empty() && second.table[2].empty());
  if (!far && code >= WEILER_CROSSING) {
    // Every input point has h = a - b, and so has the subject's plane.
    for (const WeilerPoint& p : first.points) check(std::fabs(p.h - (p.a - p.b)) < 1e-3f);
  }
  weiler_free_result(&first);
  weiler_free_result(&second);
  weiler_free(r);
  return 0;
}
