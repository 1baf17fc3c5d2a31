// The background decorations.
#include "game/hud/CHudBackground.h"

#include <cstring>

#include "game/hud/HudLayout.h"
#include "game/settings/Settings.h"
#include "qReader/qRdr.h"
#include "qVideo/qVideo.h"

namespace {

int listSize(const QRdrNode* n) {
  return n && n->type == QRDR_LIST && n->value.list ? n->value.list[0].value.i - 1 : 0;
}
QRdrNode* element(QRdrNode* n, int i) { return &n->value.list[i + 1]; }

// Two or three integers.
bool ints(QRdrNode* n, int count, int* out) {
  if (listSize(n) < count) return false;
  for (int i = 0; i < count; ++i) {
    if (element(n, i)->type != QRDR_INT) return false;
    out[i] = element(n, i)->value.i;
  }
  return true;
}

}  // namespace

void CHudBackground::Read(QRdrNode* section) {
  screen_rect = {0, 0, GetWindowWidth(), GetWindowHeight()};
  for (const auto& line : polylines) group.Remove(line.get());
  polylines.clear();
  ReadEntries(section, 0);
}

// A POLYLINE key and its list make a polyline; the values of other keys
// (BITMAP, LINE) are passed over; an entry that is a list of its own is
// read the same way, one level down.
void CHudBackground::ReadEntries(QRdrNode* list, int depth) {
  const int n = listSize(list);
  for (int i = 0; i < n; ++i) {
    QRdrNode* e = element(list, i);
    if (e->type == QRDR_STRING) {
      QRdrNode* value = i + 1 < n ? element(list, i + 1) : nullptr;
      if (value && value->type == QRDR_LIST) {
        if (e->value.text && std::strcmp(e->value.text, "POLYLINE") == 0) ReadPolyline(value);
        ++i;
      }
    } else if (e->type == QRDR_LIST && depth == 0) {
      ReadEntries(e, depth + 1);
    }
  }
}

void CHudBackground::ReadPolyline(QRdrNode* list) {
  const int n = listSize(list);
  int rgb[3];
  if (n < 2 || !ints(element(list, n - 1), 3, rgb)) return;
  auto line = std::make_unique<CTwoDPolyline>();
  for (int i = 0; i + 1 < n; ++i) {
    int p[2];
    if (!ints(element(list, i), 2, p)) return;
    // Points past the polyline's last are dropped.
    line->SetPoint(i, p[0], p[1]);
  }
  line->colour = qVidPackColor(rgb[0], rgb[1], rgb[2]);
  line->clip_rect = &screen_rect;
  line->Show(1);
  group.Add(line.get());
  polylines.push_back(std::move(line));
}
