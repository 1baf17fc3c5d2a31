// Window and display nodes: defaults, the render target taken at creation,
// the four clear polygons of four vertices, and the display's clear colour.
#include <gtest/gtest.h>

#include <vector>

#include "kwSceneFixture.h"
#include "qClass/kwWindow.h"
#include "qRender/qRender.h"
#include "qVideo/qVidInternal.h"
#include "qVideo/qVideo.h"

using namespace kwtest;

namespace {

class Windows : public SceneTest {
 protected:
  void TearDown() override {
    qRndrSetTarget(nullptr, nullptr, 0, 0);
    SceneTest::TearDown();
  }

  static Window* win(Node* n) { return static_cast<Window*>(n->class_data); }
  static Display* disp(Node* n) { return static_cast<Display*>(n->class_data); }

  // Adds the points as vertices of the polygon being built, then closes it.
  static int polygon(Node* w, std::initializer_list<Vec3> points) {
    for (const Vec3& p : points) EXPECT_EQ(kwWindowAddClearPolygonVertex(w, &p), KW_OK);
    return kwWindowCloseClearPolygon(w);
  }
};

TEST_F(Windows, ANewWindowTakesTheRenderTargetAndTheDefaults) {
  std::vector<uint16_t> pixels(64 * 32);
  QVidRect clip = {0, 0, 64, 32};
  qRndrSetTarget(pixels.data(), &clip, 16, 128);
  int width = 0, height = 0, bits = 0, pitch = 0;
  uint16_t* target = qRndrGetTarget(&width, &height, &bits, &pitch);

  Node* w = kwWindowNew();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->class_type, KW_CLASS_WINDOW);
  const Window* r = win(w);
  EXPECT_EQ(r->render_buffer, target);
  EXPECT_EQ(r->buffer_width, width);
  EXPECT_EQ(r->buffer_height, height);
  EXPECT_EQ(r->buffer_depth, 16);
  EXPECT_EQ(r->width, 1);
  EXPECT_EQ(r->height, 1);
  EXPECT_EQ(r->buffer_id, -1);
  EXPECT_EQ(r->clear_polygon_word, 0u);
  EXPECT_TRUE(onList(KW_LIST_WINDOWS, w));
  EXPECT_TRUE(onList(KW_LIST_ALL, w));

  kwWindowSetResolution(w, 320, 200);
  kwWindowSetOrigin(w, 8, 16);
  kwWindowSetBuffer(w, 2);
  int a = 0, b = 0;
  kwWindowGetResolution(w, &a, &b);
  EXPECT_EQ(a, 320);
  EXPECT_EQ(b, 200);
  kwWindowGetOrigin(w, &a, &b);
  EXPECT_EQ(a, 8);
  EXPECT_EQ(b, 16);
  EXPECT_EQ(r->buffer_id, 2);
}

TEST_F(Windows, ClearPolygonVerticesTakeDepth100AndAFifthVertexIsRefused) {
  Node* w = kwWindowNew();
  const Vec3 p[5] = {{1, 2, 5}, {10, 2, 5}, {10, 20, -3}, {1, 20, 0}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(kwWindowAddClearPolygonVertex(w, &p[i]), KW_OK);
  EXPECT_EQ(kwWindowAddClearPolygonVertex(w, &p[4]), KW_REFUSED);
  const KWClearPolygon& poly = win(w)->clear_polygons[0];
  EXPECT_EQ(poly.count, KW_CLEAR_FLAG | 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(poly.vertices[i].x, p[i].x);
    EXPECT_EQ(poly.vertices[i].y, p[i].y);
    EXPECT_EQ(poly.vertices[i].z, KW_CLEAR_POLYGON_Z);
  }
  EXPECT_EQ(kwWindowCloseClearPolygon(w), 0);
  EXPECT_EQ(win(w)->clear_polygon_word, KW_CLEAR_FLAG | 1u);
}

TEST_F(Windows, FourClosedPolygonsFillTheTableAndAFifthCloseOrVertexIsRefused) {
  Node* w = kwWindowNew();
  EXPECT_EQ(polygon(w, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}), 0);
  EXPECT_EQ(polygon(w, {{5, 0, 0}, {9, 0, 0}, {9, 4, 0}, {5, 4, 0}}), 1);
  EXPECT_EQ(polygon(w, {{0, 5, 0}, {4, 5, 0}, {4, 9, 0}}), 2);
  EXPECT_EQ(polygon(w, {{5, 5, 0}, {9, 5, 0}, {9, 9, 0}}), 3);
  EXPECT_EQ(win(w)->clear_polygons[0].count, KW_CLEAR_FLAG | 3u);  // three stay three
  EXPECT_EQ(win(w)->clear_polygons[1].count, KW_CLEAR_FLAG | 4u);
  const Window before = *win(w);

  Vec3 extra = {1, 1, 1};
  EXPECT_EQ(kwWindowAddClearPolygonVertex(w, &extra), KW_REFUSED);
  EXPECT_EQ(kwWindowCloseClearPolygon(w), KW_REFUSED);
  EXPECT_EQ(win(w)->clear_polygon_word, KW_CLEAR_FLAG | 4u);
  EXPECT_EQ(std::memcmp(win(w)->clear_polygons, before.clear_polygons, sizeof before.clear_polygons), 0);
}

TEST_F(Windows, OnlyTheValue1SwitchesClearPolygonsOn) {
  Node* w = kwWindowNew();
  polygon(w, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
  const int values[] = {0, 2, -1};
  for (int v : values) {
    kwWindowSetClearPolygon(w, 1);
    EXPECT_TRUE(win(w)->clear_polygon_word & KW_CLEAR_FLAG);
    kwWindowSetClearPolygon(w, v);
    EXPECT_FALSE(win(w)->clear_polygon_word & KW_CLEAR_FLAG) << v;
    EXPECT_EQ(win(w)->clear_polygon_word & KW_CLEAR_COUNT_MASK, 1u);  // the polygons stay
  }
}

TEST_F(Windows, ADisplayKeepsItsAreaAndHandsItsClearColourToTheVideoLayer) {
  qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
  Node* d = kwDisplayNew();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(onList(KW_LIST_DISPLAYS, d));
  EXPECT_EQ(disp(d)->width, 1);
  EXPECT_EQ(disp(d)->height, 1);
  EXPECT_FLOAT_EQ(disp(d)->clear_colour.x, 0.392f);
  EXPECT_FLOAT_EQ(disp(d)->clear_colour.z, 1.0f);
  kwDisplaySetResolution(d, 640, 480);
  kwDisplaySetOrigin(d, 3, 4);
  EXPECT_EQ(disp(d)->width, 640);
  EXPECT_EQ(disp(d)->origin_y, 4);

  struct Case {
    Vec3 colour;
    Vec3 packed_as;  // on the 0..255 scale
  };
  const Case cases[] = {
      {{1.0f, 0.5f, 0.0f}, {255, 127.5f, 0}},
      {{2.0f, -1.0f, 0.25f}, {255, 0, 63.75f}},  // held to 0..1 for the pixel, stored as given
  };
  for (const Case& k : cases) {
    EXPECT_EQ(kwDisplaySetClearColor(d, k.colour.x, k.colour.y, k.colour.z), KW_OK);
    EXPECT_EQ(disp(d)->clear_colour.x, k.colour.x);
    EXPECT_EQ(disp(d)->clear_colour.y, k.colour.y);
    EXPECT_EQ(qVidState.clear_color, qVidPackColorFloat(&k.packed_as));
  }
}

TEST_F(Windows, WindowAndDisplayOperationsRefuseEachOthersNodes) {
  Node* w = kwWindowNew();
  Node* d = kwDisplayNew();
  Node* child = named("child");
  Vec3 p = {0, 0, 0};
  EXPECT_EQ(kwWindowSetResolution(d, 1, 1), KW_WRONG_CLASS);
  EXPECT_EQ(kwWindowAddClearPolygonVertex(d, &p), KW_WRONG_CLASS);
  EXPECT_EQ(kwWindowCloseClearPolygon(nullptr), KW_NULL);
  EXPECT_EQ(kwDisplaySetClearColor(w, 0, 0, 0), KW_WRONG_CLASS);
  EXPECT_EQ(kwDisplaySetOrigin(nullptr, 0, 0), KW_NULL);
  // A display's delete answers 0 even for a child it never had; a window's does not.
  EXPECT_EQ(kwDisplayDeleteChild(d, child), KW_OK);
  EXPECT_EQ(kwWindowDeleteChild(w, child), KW_REFUSED);
  kwNodeLinkChild(w, child);
  EXPECT_EQ(kwWindowDeleteChild(w, child), KW_OK);
  EXPECT_EQ(child->parent_count, 0);
}

}  // namespace
