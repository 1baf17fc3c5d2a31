// Window and display nodes: their records, clear polygons and clear colour.
#include "qClass/kwWindow.h"

#include <cstdio>

#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qError/qError.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlMemory.h"
#include "qVideo/qVideo.h"

namespace {

// When the record comes back null, the caller returns what was put in result; otherwise result is
// not looked at.
Window* window(Node* node, int* result) {
  return static_cast<Window*>(kwNodeClassRecord(node, KW_CLASS_WINDOW, result, __FILE__, __LINE__));
}

Display* display(Node* node, int* result) {
  return static_cast<Display*>(kwNodeClassRecord(node, KW_CLASS_DISPLAY, result, __FILE__, __LINE__));
}

// The word holds the number of closed polygons in its low bits and KW_CLEAR_FLAG beside them. The
// number is also the index of the polygon now being filled.
uint32_t closedPolygons(const Window* win) { return win->clear_polygon_word & KW_CLEAR_COUNT_MASK; }

// The low 32 bits of an address, for the "%x" of the creation line.
unsigned lowBits(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// Maps 0..1 to 0..255 and holds the ends: 0.5 gives 127.5, 1.2 gives 255 and -0.3 gives 0. A NaN
// fails the first test and gives 0.
float channel(float v) { return v > 0 ? (v < 1 ? v * 255.0f : 255.0f) : 0.0f; }

}  // namespace

Node* kwWindowNew() {
  Node* node = kwNodeNew();
  if (!node) return nullptr;
  // The record comes zeroed, so the origin, the polygon counts and their flags need no setting;
  // only fields that start at another value are written below.
  auto* win = static_cast<Window*>(qUtlCalloc(1, static_cast<int>(sizeof(Window))));
  win->width = 1;
  win->height = 1;
  win->buffer_id = -1;
  int pitch = 0;
  // The window takes over the address and size of the render target current at this moment. The
  // pitch is fetched only because the call returns it.
  win->render_buffer = qRndrGetTarget(&win->buffer_width, &win->buffer_height, &win->buffer_depth, &pitch);
  node->class_type = KW_CLASS_WINDOW;
  node->class_data = win;
  std::printf("Window (new %x) buffer: %x (%d x %d x %d)\n", lowBits(win), lowBits(win->render_buffer),
              win->buffer_width, win->buffer_height, win->buffer_depth);
  kwListAddFirst(KW_LIST_WINDOWS, node);
  return node;
}

// Changes only the record's resolution; the buffer size read at creation stays as it was.
int kwWindowSetResolution(Node* node, int width, int height) {
  int r;
  Window* win = window(node, &r);
  if (!win) return r;
  win->width = width;
  win->height = height;
  return KW_OK;
}

int kwWindowGetResolution(Node* node, int* width, int* height) {
  int r;
  Window* win = window(node, &r);
  if (!win) return r;
  // Either pointer may be null when the caller wants only one of the values.
  if (width) *width = win->width;
  if (height) *height = win->height;
  return KW_OK;
}

int kwWindowSetOrigin(Node* node, int x, int y) {
  int r;
  Window* win = window(node, &r);
  if (!win) return r;
  win->origin_x = x;
  win->origin_y = y;
  return KW_OK;
}

int kwWindowGetOrigin(Node* node, int* x, int* y) {
  int r;
  Window* win = window(node, &r);
  if (!win) return r;
  if (x) *x = win->origin_x;
  if (y) *y = win->origin_y;
  return KW_OK;
}

int kwWindowSetBuffer(Node* node, int buffer_id) {
  int r;
  Window* win = window(node, &r);
  if (!win) return r;
  // Only the number is stored; render_buffer still points to the target found at creation.
  win->buffer_id = buffer_id;
  return KW_OK;
}

int kwWindowSetClearPolygon(Node* node, int on) {
  int r;
  Window* win = window(node, &r);
  if (!win) return r;
  // Only exactly 1 turns the flag on; any other value, 2 included, turns it off. The count of
  // closed polygons in the same word survives both.
  if (on == 1)
    win->clear_polygon_word |= KW_CLEAR_FLAG;
  else
    win->clear_polygon_word &= ~KW_CLEAR_FLAG;
  return KW_OK;
}

int kwWindowAddClearPolygonVertex(Node* node, const Vec3* point) {
  int r;
  Window* win = window(node, &r);
  if (!win) return r;
  if (!point) return kwReportNullNode(__FILE__, __LINE__);
  // Vertices go to the polygon after the last closed one. With one polygon closed and two vertices
  // already in the next, the point lands in clear_polygons[1].vertices[2] and that polygon's count
  // becomes 3.
  uint32_t index = closedPolygons(win);
  if (index >= KW_CLEAR_POLYGONS) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__,
               "ERROR adding window clear polygon vertex.  Clear polygon buffer is full.");
    return KW_REFUSED;
  }
  KWClearPolygon& poly = win->clear_polygons[index];
  uint32_t count = poly.count & KW_CLEAR_COUNT_MASK;
  if (count >= KW_CLEAR_POLYGON_VERTICES) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__,
               "ERROR adding window clear polygon vertex.  Clear polygon vertex buffer is full.");
    return KW_REFUSED;
  }
  // The caller's z is ignored; every vertex gets the same fixed depth.
  poly.vertices[count] = {point->x, point->y, KW_CLEAR_POLYGON_Z};
  poly.count = KW_CLEAR_FLAG | (count + 1);
  return KW_OK;
}

int kwWindowCloseClearPolygon(Node* node) {
  int r;
  Window* win = window(node, &r);
  if (!win) return r;
  uint32_t index = closedPolygons(win);
  if (index >= KW_CLEAR_POLYGONS) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "ERROR closing window clear polygon.  Clear polygon buffer is full.");
    return KW_REFUSED;
  }
  const KWClearPolygon& poly = win->clear_polygons[index];
  // The polygon is handed to the renderer with the flag masked out of its count, before the index
  // moves on.
  qRndrAddClipPolygon(poly.vertices, static_cast<int>(poly.count & KW_CLEAR_COUNT_MASK));
  // Raising the count makes the next added vertex start a new polygon. It also sets the flag, so
  // closing a polygon turns clearing by polygons on again even after kwWindowSetClearPolygon
  // switched it off.
  win->clear_polygon_word = KW_CLEAR_FLAG | (index + 1);
  return static_cast<int>(index);
}

int kwWindowDeleteChild(Node* node, Node* child) {
  int r;
  if (!window(node, &r)) return r;
  return kwNodeUnlinkChild(node, child);
}

Node* kwDisplayNew() {
  Node* node = kwNodeNew();
  if (!node) return nullptr;
  auto* disp = static_cast<Display*>(qUtlCalloc(1, static_cast<int>(sizeof(Display))));
  disp->width = 1;
  disp->height = 1;
  // The default colour goes into the record alone; the video layer hears of a colour only through
  // kwDisplaySetClearColor.
  disp->clear_colour = {0.392f, 0.392f, 1.0f};
  node->class_type = KW_CLASS_DISPLAY;
  node->class_data = disp;
  kwListAddFirst(KW_LIST_DISPLAYS, node);
  return node;
}

int kwDisplaySetResolution(Node* node, int width, int height) {
  int r;
  Display* disp = display(node, &r);
  if (!disp) return r;
  disp->width = width;
  disp->height = height;
  return KW_OK;
}

int kwDisplaySetOrigin(Node* node, int x, int y) {
  int r;
  Display* disp = display(node, &r);
  if (!disp) return r;
  disp->origin_x = x;
  disp->origin_y = y;
  return KW_OK;
}

int kwDisplaySetClearColor(Node* node, float red, float green, float blue) {
  int r;
  Display* disp = display(node, &r);
  if (!disp) return r;
  // The record keeps the values as given, while the video layer gets the limited ones.
  disp->clear_colour = {red, green, blue};
  // Packed from 0..1: a channel outside it would wrap into another colour.
  Vec3 scaled = {channel(red), channel(green), channel(blue)};
  qVidSetClearColor(qVidPackColorFloat(&scaled));
  return KW_OK;
}

int kwDisplayDeleteChild(Node* node, Node* child) {
  int r;
  if (!display(node, &r)) return r;
  kwNodeUnlinkChild(node, child);
  return KW_OK;
}
