// The timed draw list: light draw records (images, lines, polygons, texts,
// pixels) drawn once a frame by the head-up display and dropped when their
// time runs out. Records belong to their creators; the list only links them.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"
#include "qRender/qRender.h"
#include "qTwoD/CTwoDText.h"

enum : int32_t {
  QTWOD_ITEM_IMAGE = 1,
  QTWOD_ITEM_LINE = 2,
  QTWOD_ITEM_POLYGON = 3,
  QTWOD_ITEM_TEXT = 4,          // the characters held in the record
  QTWOD_ITEM_TEXT_POINTER = 5,  // the creator's text
  QTWOD_ITEM_PIXEL = 6,
  QTWOD_ITEM_CLIPPED_LINE = 7,  // against the 2D clip box
  QTWOD_ITEM_POLYLINE = 8,
  QTWOD_ITEM_EXPIRED = 9,
};

struct TwoDDrawItem {
  enum { kMaxPoints = 21 };

  TwoDDrawItem* next = nullptr;
  int32_t kind = 0;
  uint32_t flags = 0;  // QTWOD_TIMED, QTWOD_REDRAW_ON_DIRTY and the dirty pages, as for elements
  float timer = 0.0f;  // seconds
  int32_t x = 0, y = 0;
  // Image: blitted with the key and source rectangle (null: all of it).
  QImgImage* image = nullptr;
  uint16_t colour_key = 0;
  const QVidRect* source = nullptr;
  // Lines and the pixel; polygons and polylines too.
  int32_t end_x = 0, end_y = 0;
  uint32_t colour = 0;
  // Polygon: its points (z unused).
  Vec3 polygon[kMaxPoints] = {};
  // Polyline: its points, each segment clipped to the rectangle.
  QRndrPoint polyline[kMaxPoints] = {};
  int32_t point_count = 0;
  const QVidRect* clip_rect = nullptr;
  // Texts: the bitmap font, the characters (kind 4) or the pointer (kind 5).
  int16_t font = 0;
  char text[QTWOD_TEXT_SIZE] = {};
  const char* text_pointer = nullptr;

  // Appended at the tail unless already listed; a redraw-on-dirty record is
  // marked dirty on both pages. 1 when added.
  static int Add(TwoDDrawItem* item);
  // Unlinked when listed (its own next is left as it was); the count left,
  // 0 when it was not listed.
  static int Remove(TwoDDrawItem* item);
  static TwoDDrawItem* Head();
  static int Count();
};

// Every listed record in order, then the timed ones count down by the frame
// time; one whose time is up is marked expired and removed. A timed record
// whose time is already up when reached is not drawn.
void DrawTwoDItems();
// One record by its kind; nothing for an expired or unknown kind.
void DrawTwoDItem(const TwoDDrawItem* item);
