// The element's defaults and the input group's mouse dispatch: the events a
// sequence of mouse records gives, drag and press loss, an inactive group,
// and children removed or deleted from inside their own events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qInput/qInput.h"
#include "qTwoD/qTwoD.h"

namespace {

// Logs every event as "name:event" into a shared log.
class LoggingElement : public CTwoDElement {
 public:
  LoggingElement(std::string n, std::vector<std::string>* out, QVidRect r) : name(std::move(n)), log(out), rect(r) {}
  const QVidRect* GetHitRect() override { return &rect; }
  void Render() override { note("render"); }
  void DrawBackground() override { note("erase"); }
  void OnClick() override { note("click"); }
  void OnRightClick() override { note("rclick"); }
  void OnHover() override { note("hover"); }
  void OnEnter() override { note("enter"); }
  void OnLeave() override { note("leave"); }
  void OnPress() override { note("press"); }
  void OnPressLost() override { note("lost"); }
  void OnDrag(int px, int py) override { note("drag" + std::to_string(px) + "," + std::to_string(py)); }
  void OnRelease() override { note("release"); }
  bool WantsInput(CTwoDGroup*, int) override { return wants; }
  void AfterInput(CTwoDGroup*, int inside) override { note(inside ? "after1" : "after0"); }

  void note(const std::string& event) {
    log->push_back(name + ":" + event);
    if (hook && event == hook_event) hook();
  }

  std::string name;
  std::vector<std::string>* log;
  QVidRect rect;
  bool wants = true;
  std::string hook_event;
  std::function<void()> hook;
};

class InputGroupTest : public ::testing::Test {
 protected:
  // One dispatch with the mouse at (x, y) and the given button states; the
  // events of that update only.
  std::vector<std::string> step(int px, int py, int left, int right = 0) {
    QInMouseState* m = qInGetMouseState();
    *m = {};
    m->x = px;
    m->y = py;
    m->left = left;
    m->right = right;
    log.clear();
    group.Update(0.0f);
    return log;
  }
  std::vector<std::string> only(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& s : log)
      if (s.rfind(name + ":", 0) == 0 && s.find("render") == std::string::npos && s.find("after") == std::string::npos)
        out.push_back(s.substr(name.size() + 1));
    return out;
  }
  void TearDown() override { *qInGetMouseState() = {}; }

  std::vector<std::string> log;
  CTwoDInputGroup group{1};
};

using Events = std::vector<std::string>;

TEST(TwoDElementDefaults, HitEdgesCountAsInsideAndTheBaseHasNoHitRectOrBounds) {
  std::vector<std::string> log;
  LoggingElement e("e", &log, {10, 20, 30, 40});
  for (auto [px, py, hit] : {std::tuple{10, 20, 1}, {30, 40, 1}, {9, 20, 0}, {31, 40, 0}, {10, 41, 0}})
    EXPECT_EQ(e.HitTest(px, py), hit) << px << "," << py;
  e.Show(0);
  EXPECT_EQ(e.HitTest(15, 25), 0);

  CTwoDElement bare(5, 6);
  EXPECT_EQ(bare.HitTest(5, 6), 0);
  QVidRect b{};
  bare.GetBounds(&b);
  EXPECT_EQ(b.left, 5);
  EXPECT_EQ(b.right, 5);
  EXPECT_EQ(b.top, 6);
  EXPECT_EQ(b.bottom, 6);
  bare.SetTimer(2.0f);
  for (int i = 0; i < 3; ++i) bare.Update(0.5f);
  EXPECT_EQ(bare.display_flags & QTWOD_HIDDEN, 0u);
  bare.Update(0.5f);  // the accumulated time reaches 2.0 exactly
  EXPECT_NE(bare.display_flags & QTWOD_HIDDEN, 0u);
}

TEST_F(InputGroupTest, AnInactiveGroupSendsNothingAndDrawsNothingNotEvenItsCursor) {
  LoggingElement a("a", &log, {0, 0, 10, 10}), cursor("cursor", &log, {0, 0, 0, 0});
  group.Add(&a);
  group.SetCursor(&cursor);
  EXPECT_EQ(step(5, 5, 1), Events{});
  group.SetActive(1);
  // Input first, then the children's drawing, then the cursor erased, moved and drawn.
  EXPECT_EQ(step(5, 5, 1), (Events{"a:enter", "a:press", "a:drag5,5", "a:after1", "cursor:erase", "a:render",
                                   "cursor:render"}));
  EXPECT_EQ(cursor.x, 5);
}

TEST_F(InputGroupTest, PressDragOutsideReleaseClickAndTheWaysAPressIsLost) {
  LoggingElement a("a", &log, {0, 0, 10, 10});
  group.Add(&a);
  group.SetActive(1);
  step(5, 5, 0);
  EXPECT_EQ(only("a"), (Events{"enter"}));
  step(5, 5, 1);
  EXPECT_EQ(only("a"), (Events{"hover", "press", "drag5,5"}));
  step(50, 5, 2);  // held outside: the drag goes on
  EXPECT_EQ(only("a"), (Events{"drag50,5", "leave"}));
  step(6, 6, 4);  // released inside: a click and the release; the press stays
  EXPECT_EQ(only("a"), (Events{"enter", "click", "release"}));
  EXPECT_NE(a.input_flags & QTWOD_INPUT_PRESSED, 0);
  step(60, 60, 1);  // a new press outside loses the press
  EXPECT_EQ(only("a"), (Events{"lost", "leave"}));

  // A right release loses the press inside or outside, then counts as a right click inside.
  step(5, 5, 1);
  step(5, 5, 0, 4);
  EXPECT_EQ(only("a"), (Events{"lost", "hover", "rclick"}));
  step(5, 5, 1);
  step(70, 5, 0, 4);
  EXPECT_EQ(only("a"), (Events{"lost", "leave"}));

  // A child that does not want input still gets AfterInput, and nothing else.
  a.wants = false;
  step(5, 5, 1);
  EXPECT_EQ(log, (Events{"a:after1", "a:render"}));
}

TEST_F(InputGroupTest, AChildRemovedOrDeletedInItsOwnEventIsForgottenAndTheOthersStillGetTheirs) {
  LoggingElement a("a", &log, {0, 0, 10, 10}), c("c", &log, {0, 0, 10, 10});
  auto* b = new LoggingElement("b", &log, {0, 0, 10, 10});
  group.Add(&a);
  group.Add(b);
  group.Add(&c);
  group.SetActive(1);
  step(5, 5, 1);
  ASSERT_NE(b->input_flags & QTWOD_INPUT_PRESSED, 0);

  // b deletes itself in its click: no further event reaches it, c still gets its own.
  b->hook_event = "click";
  b->hook = [b] { delete b; };
  step(5, 5, 4);
  EXPECT_EQ(only("b"), (Events{"hover", "click"}));
  EXPECT_EQ(only("c"), (Events{"hover", "click", "release"}));

  // a removes c (the next child) in its click: c gets nothing this frame,
  // and when added again it has forgotten its hover and its press.
  a.hook_event = "click";
  a.hook = [&] { group.Remove(&c); };
  step(5, 5, 4);
  EXPECT_EQ(only("c"), Events{});
  EXPECT_EQ(c.input_flags, 0);
  a.hook = nullptr;
  group.Add(&c);
  step(5, 5, 4);
  EXPECT_EQ(only("c"), (Events{"enter", "click"}));  // no release: the press was forgotten

  // Removed inside its own enter, while the walk is at it: no press follows.
  LoggingElement d("d", &log, {0, 0, 10, 10});
  group.Add(&d);
  d.hook_event = "enter";
  d.hook = [&] { group.Remove(&d); };
  step(5, 5, 1);
  EXPECT_EQ(only("d"), (Events{"enter"}));
  EXPECT_EQ(d.parent, nullptr);
}

}  // namespace
