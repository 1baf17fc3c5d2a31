// The 2D library's pieces under the console: groups and their links, the
// element's dirty pages and timer, the line editor, the text box's scroll
// and the effect layer's rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qTwoD/qTwoD.h"

namespace {

class CountingElement : public CTwoDElement {
 public:
  void Render() override { ++renders; }
  void DrawBackground() override { ++erases; }
  int renders = 0;
  int erases = 0;
};

std::vector<CTwoDElement*> children(CTwoDGroup& g) {
  std::vector<CTwoDElement*> out;
  for (CTwoDElement* e = g.first; e; e = e->next) out.push_back(e);
  return out;
}

TEST(TwoDGroup, AddAndRemoveKeepHeadTailAndLinksRightAndAnElementLivesInOneGroup) {
  CTwoDGroup a, b;
  CountingElement e1, e2, e3;
  EXPECT_EQ(a.Add(&e1), 1);
  a.Add(&e2);
  a.Add(&e3);
  EXPECT_EQ(children(a), (std::vector<CTwoDElement*>{&e1, &e2, &e3}));
  EXPECT_EQ(e2.parent, &a);
  EXPECT_EQ(a.Remove(&e3), 1);
  EXPECT_EQ(a.last, &e2);
  EXPECT_EQ(e3.parent, nullptr);
  EXPECT_EQ(a.Remove(&e3), 0);
  EXPECT_EQ(a.Remove(&e1), 1);
  EXPECT_EQ(a.first, &e2);

  // Adding to a second group takes it out of the first, never cutting either list.
  a.Add(&e1);
  b.Add(&e3);
  b.Add(&e2);
  EXPECT_EQ(children(a), (std::vector<CTwoDElement*>{&e1}));
  EXPECT_EQ(children(b), (std::vector<CTwoDElement*>{&e3, &e2}));
  b.Add(&e3);  // twice into the same group: moves to the tail, no cycle
  EXPECT_EQ(children(b), (std::vector<CTwoDElement*>{&e2, &e3}));

  {
    CountingElement gone;
    b.Add(&gone);
  }
  EXPECT_EQ(children(b), (std::vector<CTwoDElement*>{&e2, &e3}));
  b.SetActive(1);
  b.Update(0.1f);
  EXPECT_EQ(e2.renders, 1);
  b.Clear();
  EXPECT_EQ(b.first, nullptr);
  EXPECT_EQ(e2.parent, nullptr);
  EXPECT_EQ(e3.next, nullptr);
}

TEST(TwoDElement, ADirtyElementDrawsOncePerPageAndATimedOneHidesWhenItsTimeIsUp) {
  for (int pages : {1, 2}) {
    SCOPED_TRACE(pages);
    qTwoDSetDoubleBuffered(pages == 2);
    CountingElement e;
    e.display_flags = QTWOD_REDRAW_ON_DIRTY;
    e.MarkDirty();
    for (int i = 0; i < 4; ++i) e.Update(0.0f);
    EXPECT_EQ(e.renders, pages);
    e.Show(1);  // already visible: not dirty again
    e.Update(0.0f);
    EXPECT_EQ(e.renders, pages);
    e.Show(0);
    e.MarkDirty();
    for (int i = 0; i < 4; ++i) e.Update(0.0f);
    EXPECT_EQ(e.erases, pages);
  }
  qTwoDSetDoubleBuffered(0);

  CountingElement t;
  t.SetTimer(0.75f);  // steps exact in binary: the timer lands on 0
  t.Update(0.25f);
  t.Update(0.25f);
  EXPECT_EQ(t.display_flags & QTWOD_HIDDEN, 0u);
  t.Update(0.25f);
  EXPECT_NE(t.display_flags & QTWOD_HIDDEN, 0u);
  t.Update(0.25f);
  EXPECT_EQ(t.renders, 3);
  CountingElement now;
  now.SetTimer(-1.0f);
  now.Update(0.0f);
  EXPECT_EQ(now.renders, 0);
  EXPECT_EQ(now.erases, 0);  // hidden and drawn every frame: never erased by itself
}

class FullCounter : public CTwoDLineEditor {
 public:
  using CTwoDLineEditor::CTwoDLineEditor;
  void OnFull() override { ++fulls; }
  void OnEnter() override { ++enters; }
  int fulls = 0;
  int enters = 0;
};

TEST(TwoDLineEditor, TypingStopsAtTheCapacityAndTheEditingCodesMoveAndDelete) {
  FullCounter e(4);
  for (char c : std::string("abcde")) e.HandleChar(c);
  EXPECT_STREQ(e.GetText(), "abc");
  EXPECT_EQ(e.fulls, 2);
  e.HandleChar(13);
  EXPECT_EQ(e.enters, 1);
  e.HandleChar(2);
  e.HandleChar(2);
  e.HandleChar(8);  // backspace: the "a" before the cursor
  EXPECT_STREQ(e.GetText(), "bc");
  EXPECT_EQ(e.GetCursor(), 0);
  e.HandleChar(8);
  EXPECT_STREQ(e.GetText(), "bc");
  e.HandleChar(127);  // delete at the cursor
  EXPECT_STREQ(e.GetText(), "c");
  e.HandleChar(6);
  e.HandleChar(6);
  EXPECT_EQ(e.GetCursor(), 1);
  e.HandleChar(1);  // no operation
  e.HandleChar(200);
  EXPECT_STREQ(e.GetText(), "c");

  e.SetText("a long line");
  EXPECT_STREQ(e.GetText(), "a l");
  e.SetCursor(99);
  EXPECT_EQ(e.GetCursor(), 3);
  e.SetText("z");
  EXPECT_EQ(e.GetCursor(), 1);
  e.SetCapacity(2);
  EXPECT_STREQ(e.GetText(), "z");
}

TEST(TwoDTextBox, AFullBoxShowsTheLastTextsInOrderWithTheNewestOnTheLastLine) {
  CTwoDTextBox box(4);
  for (int i = 1; i <= 6; ++i) box.Printf("text %d", i);
  std::vector<std::string> shown;
  for (int i = 0; i < box.GetLineCount(); ++i) shown.push_back(box.GetLine(i)->Text());
  // Past the last line every line moves up; the last keeps the newest text
  // until it is written again (the console's prompt does so at once).
  EXPECT_EQ(shown, (std::vector<std::string>{"text 4", "text 5", "text 6", "text 6"}));
  EXPECT_EQ(box.GetCurrentLine(), 3);
  box.SetCurrentText("text 7");
  EXPECT_STREQ(box.GetCurrentText(), "text 7");
  std::string longest(400, 'x');
  box.Printf("%s", longest.c_str());
  EXPECT_EQ(std::string(box.GetLine(2)->Text()).size(), QTWOD_TEXT_SIZE - 1u);
}

TEST(TwoDEffectLayer, TwoRectangleSlotsAndOnlyTwo) {
  CTwoDEffectLayer* layer = qTwoDGetEffectLayer();
  QVidRect r{1, 2, 3, 4};
  layer->SetEffectRect(1, &r);
  layer->SetEffectRect(2, &r);
  EXPECT_EQ(layer->GetEffectRect(1), &r);
  EXPECT_EQ(layer->GetEffectRect(2), nullptr);
  layer->SetEffectRect(1, nullptr);
  uint16_t pixels[4] = {};
  qTwoDSetEffectTarget(pixels, 2, 2, 4);
  EXPECT_EQ(layer->target_pixels, pixels);
  EXPECT_EQ(layer->target_pitch, 4);
  qTwoDSetEffectTarget(nullptr, 0, 0, 0);
}

}  // namespace
