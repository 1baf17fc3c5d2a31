// The 2D element tree: the element base with its display flags, dirty pages
// and timer, and the plain group that updates its children in list order.
#pragma once
#include <cstdint>

#include "qInput/qInput.h"
#include "qVideo/qVideo.h"

class CTwoDGroup;

// Display flag bits of an element.
enum : uint32_t {
  QTWOD_TIMED = 0x01,          // the display timer counts down and hides the element
  QTWOD_REDRAW_ON_DIRTY = 0x02,  // drawn only on dirty pages; else every frame
  QTWOD_DIRTY_A = 0x04,
  QTWOD_DIRTY_B = 0x08,
  QTWOD_HIDDEN = 0x10,
};

// Input flag bits, owned by the mouse dispatch.
enum : uint16_t { QTWOD_INPUT_HOVER = 0x01, QTWOD_INPUT_PRESSED = 0x02 };

// The pages a mark-dirty makes an element draw on: 4 for one page that
// persists between frames, 12 for two alternating pages. 4 at start.
void qTwoDSetDoubleBuffered(int flag);
uint32_t qTwoDGetPageMask();

class CTwoDElement {
 public:
  explicit CTwoDElement(int x = 0, int y = 0);
  // Copies look, flags, timer and position; the copy is in no group.
  CTwoDElement(const CTwoDElement& other);
  CTwoDElement& operator=(const CTwoDElement& other);
  virtual ~CTwoDElement();

  virtual void Render();
  // Erases the element by blitting its patch of the background image.
  virtual void DrawBackground();
  virtual void SetPosition(int x, int y);
  virtual void SetX(int x);
  virtual void SetY(int y);
  virtual void SetBackground(QImgImage* image, const QVidRect* rect);
  virtual void SetBackgroundRect(const QVidRect* rect);
  virtual void MarkDirty();
  // Once per frame by the element's group: draws by the flags, runs the timer.
  virtual void Update(float dt);
  virtual void Reserved(int);
  virtual const QVidRect* GetHitRect();
  virtual void OnClick();
  virtual void OnRightClick();
  virtual void OnHover();
  virtual void OnEnter();
  virtual void OnLeave();
  virtual void OnPress();
  virtual void OnPressLost();
  virtual void OnDrag(int x, int y);
  virtual void OnRelease();
  virtual bool WantsInput(CTwoDGroup* group, int inside);
  virtual void AfterInput(CTwoDGroup* group, int inside);
  virtual int HitTest(int x, int y);
  virtual void Show(int flag);
  virtual int GetX();
  virtual int GetY();
  virtual void SetWrapRect(const QVidRect* rect);
  virtual void GetBounds(QVidRect* out);

  // Seconds until the element hides; a negative time hides it at once.
  void SetTimer(float seconds);
  // A timed element's countdown after its draw: it hides once the time is up.
  void CountDown(float dt);

  CTwoDElement* next = nullptr;   // the parent group's child list
  CTwoDGroup* parent = nullptr;
  uint32_t display_flags = 0;
  float display_timer = 0.0f;
  int32_t x = 0;
  int32_t y = 0;
  QImgImage* background = nullptr;  // not owned
  QVidRect background_rect = {};
  uint16_t input_flags = 0;
};

// An ordered list of elements that it never owns: destroying or clearing it
// only unlinks them. Not itself an element.
class CTwoDGroup {
 public:
  CTwoDGroup() = default;
  CTwoDGroup(const CTwoDGroup&) = delete;
  CTwoDGroup& operator=(const CTwoDGroup&) = delete;
  virtual ~CTwoDGroup();

  // Every child's Update in list order while active.
  virtual void Update(float dt);
  virtual void SetActive(int flag);

  // Appends at the tail; 1. An element belongs to one group at a time: one
  // still in another group is taken out of it first.
  int Add(CTwoDElement* element);
  // 1 when the element is a child (*prev null for the head), else 0.
  int FindPrev(CTwoDElement* element, CTwoDElement** prev);
  // 1 when found and unlinked, 0 when not a child (nothing changes). The
  // element's hover and press are forgotten, and a walk over the children
  // in progress skips it from then on.
  int Remove(CTwoDElement* element);
  int Clear();
  // Every child's display flags, each keeping its hidden bit.
  void SetChildFlags(uint32_t value);

  int32_t active = 0;
  CTwoDElement* first = nullptr;
  CTwoDElement* last = nullptr;

 protected:
  // Calls visit(child) for every child in list order; a child removed or
  // deleted by a call, itself or a later one, is never visited again.
  template <class Visit>
  void ForEachChild(Visit visit);
  // True while the child being visited is still in the group.
  bool StillVisiting(const CTwoDElement* e) const { return visiting_ == e; }

 private:
  CTwoDElement* visiting_ = nullptr;
  CTwoDElement* visiting_next_ = nullptr;
};

template <class Visit>
void CTwoDGroup::ForEachChild(Visit visit) {
  // Saved so that a walk started inside a child's call resumes the outer one.
  CTwoDElement* outer = visiting_;
  CTwoDElement* outer_next = visiting_next_;
  for (CTwoDElement* e = first; e; e = visiting_next_) {
    visiting_ = e;
    visiting_next_ = e->next;
    visit(e);
  }
  visiting_ = outer;
  visiting_next_ = outer_next;
}

// A group that sends the mouse to its children before updating them, then
// moves and draws its cursor last.
class CTwoDInputGroup : public CTwoDGroup {
 public:
  // press_mask: the left-button states that count as a press (1: the frame
  // the button went down).
  explicit CTwoDInputGroup(uint32_t press_mask);

  void Update(float dt) override;
  void SetActive(int flag) override;
  // Not owned; may be null.
  void SetCursor(CTwoDElement* element) { cursor = element; }

  CTwoDElement* cursor = nullptr;
  QInMouseState mouse = {};
  uint32_t press_mask = 0;

 protected:
  // After the mouse went to the children and the cursor was taken off the
  // page, before anything draws.
  virtual void BeforeDraw() {}

 private:
  void Dispatch(CTwoDElement* child);
};
