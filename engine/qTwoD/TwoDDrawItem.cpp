// The timed draw list: one singly linked list with head, tail and count.
#include "qTwoD/TwoDDrawItem.h"

#include "qTwoD/qTwoDClip.h"
#include "qUtil/qUtlTimer.h"

namespace {

// Keeps the callers' records in one file-wide list and draws them in the order they were added.
// DrawTwoDItems walks from the head, hands each record that is due to DrawTwoDItem, counts its
// time down and unlinks it through Remove once it is spent. Nothing here allocates or frees a
// record, so each must stay alive until it has left the list.
struct DrawList {
  TwoDDrawItem* head = nullptr;
  TwoDDrawItem* tail = nullptr;
  int32_t count = 0;
};
DrawList g_list;

bool listed(const TwoDDrawItem* item, TwoDDrawItem** prev) {
  TwoDDrawItem* before = nullptr;
  for (TwoDDrawItem* i = g_list.head; i; before = i, i = i->next)
    if (i == item) {
      if (prev) *prev = before;
      return true;
    }
  return false;
}

bool expired(const TwoDDrawItem* item) {
  // A time that is not above 0 (NaN included) is up.
  return item->kind == QTWOD_ITEM_EXPIRED || ((item->flags & QTWOD_TIMED) && !(item->timer > 0.0f));
}

void drawText(const char* text, const TwoDDrawItem* item) {
  if (!text || !*text) return;
  qRndrDrawText(text, static_cast<int16_t>(item->x), static_cast<int16_t>(item->y), item->font);
}

}  // namespace

int TwoDDrawItem::Add(TwoDDrawItem* item) {
  if (!item || listed(item, nullptr)) return 0;
  // Remove leaves the old link in the record; without this, one added again would bring its former
  // followers in behind the tail.
  item->next = nullptr;
  if (g_list.tail) g_list.tail->next = item;
  else g_list.head = item;
  g_list.tail = item;
  ++g_list.count;
  if (item->flags & QTWOD_REDRAW_ON_DIRTY) item->flags |= QTWOD_DIRTY_A | QTWOD_DIRTY_B;
  return 1;
}

int TwoDDrawItem::Remove(TwoDDrawItem* item) {
  TwoDDrawItem* prev = nullptr;
  if (!item || !listed(item, &prev)) return 0;
  if (prev) prev->next = item->next;
  else g_list.head = item->next;
  // Removing the sole record makes the tail null, which tells Add to set the head again.
  if (g_list.tail == item) g_list.tail = prev;
  return --g_list.count;
}

TwoDDrawItem* TwoDDrawItem::Head() { return g_list.head; }
int TwoDDrawItem::Count() { return g_list.count; }

void DrawTwoDItem(const TwoDDrawItem* item) {
  if (!item) return;
  // A count of 30 becomes 21 and -1 becomes 0, so neither point array is read past its end.
  const int n = item->point_count < 0 ? 0
                : item->point_count > TwoDDrawItem::kMaxPoints ? TwoDDrawItem::kMaxPoints
                                                               : item->point_count;
  switch (item->kind) {
    case QTWOD_ITEM_IMAGE:
      if (item->image) qRndrBlit(item->image, item->x, item->y, item->colour_key, item->source);
      break;
    case QTWOD_ITEM_LINE:
      qRndrLine(item->x, item->y, item->end_x, item->end_y, item->colour);
      break;
    case QTWOD_ITEM_POLYGON:
      qRndrFillPolygon2D(item->polygon, n, item->colour);
      break;
    case QTWOD_ITEM_TEXT:
      // Held to its array, whatever its creator wrote into it.
      if (item->text[QTWOD_TEXT_SIZE - 1] == 0) drawText(item->text, item);
      break;
    case QTWOD_ITEM_TEXT_POINTER:
      drawText(item->text_pointer, item);
      break;
    case QTWOD_ITEM_PIXEL:
      qRndrPixel(item->x, item->y, item->colour);
      break;
    case QTWOD_ITEM_CLIPPED_LINE: {
      Vec3 a{static_cast<float>(item->x), static_cast<float>(item->y), 0};
      Vec3 b{static_cast<float>(item->end_x), static_cast<float>(item->end_y), 0};
      // The ends are clipped in local copies, so the record keeps its whole line for the next
      // frame.
      if (qTwoDClipLine(&a, &b, nullptr, nullptr))
        qRndrLine(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y),
                  item->colour);
      break;
    }
    case QTWOD_ITEM_POLYLINE:
      if (n >= 2) qRndrPolyline(item->polyline, n - 1, item->clip_rect, item->colour);
      break;
    default:
      break;
  }
}

void DrawTwoDItems() {
  for (TwoDDrawItem* item = g_list.head; item;) {
    TwoDDrawItem* following = item->next;
    if (!expired(item)) {
      if (!(item->flags & QTWOD_REDRAW_ON_DIRTY)) {
        DrawTwoDItem(item);
      } else if (item->flags & QTWOD_DIRTY_A) {
        // One page bit is spent per pass: a record marked on both is drawn now for A and in the
        // next pass for B, then rests until marked again.
        DrawTwoDItem(item);
        item->flags &= ~QTWOD_DIRTY_A;
      } else if (item->flags & QTWOD_DIRTY_B) {
        DrawTwoDItem(item);
        item->flags &= ~QTWOD_DIRTY_B;
      }
      // The time runs whether or not the record was drawn. With frames of 0.02, a timer of 0.05
      // falls to 0.03, 0.01 and -0.01, so the record goes after its third pass.
      if (item->flags & QTWOD_TIMED) item->timer -= qutl_frame_time;
    }
    if (expired(item)) {
      item->kind = QTWOD_ITEM_EXPIRED;
      TwoDDrawItem::Remove(item);
    }
    item = following;
  }
}
