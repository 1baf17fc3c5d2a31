// Window nodes (the screen rectangle and render buffer a camera draws into,
// with up to four clear polygons that later views must not overwrite) and
// display nodes (the display's area and clear colour). Both records are
// written field by field into world files, in this order.
#pragma once
#include <cstdint>

#include "qClass/kwNode.h"
#include "qMath/qMath.h"

// Four polygons of four vertices: the record's fixed layout.
enum { KW_CLEAR_POLYGONS = 4, KW_CLEAR_POLYGON_VERTICES = 4 };

// The depth every clear-polygon vertex takes in the span buffer.
constexpr float KW_CLEAR_POLYGON_Z = 100.0f;

// Bit 31 of KWClearPolygon::count (the polygon has a vertex) and of
// Window::clear_polygon_word (clear polygons on); the low bits count.
enum : uint32_t { KW_CLEAR_FLAG = 0x80000000u, KW_CLEAR_COUNT_MASK = 0x7FFFFFFFu };

struct KWClearPolygon {
  Vec3 vertices[KW_CLEAR_POLYGON_VERTICES];  // x, y in pixels; z KW_CLEAR_POLYGON_Z
  uint32_t count;
};

struct Window {
  int32_t origin_x;  // pixels
  int32_t origin_y;
  int32_t width;  // 1 after creation
  int32_t height;
  KWClearPolygon clear_polygons[KW_CLEAR_POLYGONS];
  // Low bits: polygons closed, which is the index of the one being built.
  uint32_t clear_polygon_word;
  int32_t buffer_id;         // -1 after creation
  uint16_t* render_buffer;   // the render target's pixels at creation
  int32_t buffer_width;
  int32_t buffer_height;
  int32_t buffer_depth;  // bits per pixel
};

struct Display {
  int32_t origin_x;
  int32_t origin_y;
  int32_t width;  // 1 after creation
  int32_t height;
  Vec3 clear_colour;  // 0..1; (0.392, 0.392, 1.0) after creation
};

// Operations answer 0, 5 for a null node or record, 3 for the other class.
// Lists 6 and 14; takes the renderer's current target as its buffer. Null
// when the pool is full.
Node* kwWindowNew();
int kwWindowSetResolution(Node* window, int width, int height);
int kwWindowGetResolution(Node* window, int* width, int* height);
int kwWindowSetOrigin(Node* window, int x, int y);
int kwWindowGetOrigin(Node* window, int* x, int* y);
int kwWindowSetBuffer(Node* window, int buffer_id);
// 1 switches clear polygons on, any other value off.
int kwWindowSetClearPolygon(Node* window, int on);
// A vertex of the polygon being built, at depth KW_CLEAR_POLYGON_Z; 1
// (reported) when four polygons are closed or this one has four vertices.
int kwWindowAddClearPolygonVertex(Node* window, const Vec3* point);
// Hands the polygon to the renderer's clip polygons and switches clear
// polygons on; the closed polygon's index, or 1 (reported) when four are
// closed already.
int kwWindowCloseClearPolygon(Node* window);
int kwWindowDeleteChild(Node* window, Node* child);

// Lists 6 and 15. Null when the pool is full.
Node* kwDisplayNew();
int kwDisplaySetResolution(Node* display, int width, int height);
int kwDisplaySetOrigin(Node* display, int x, int y);
// Also the video layer's clear colour.
int kwDisplaySetClearColor(Node* display, float r, float g, float b);
// 0 whatever the unlink gave.
int kwDisplayDeleteChild(Node* display, Node* child);
