// The element base's default operations, the page mask and the plain group.
#include "qTwoD/CTwoDElement.h"

#include "qRender/qRender.h"

namespace {

uint32_t g_page_mask = QTWOD_DIRTY_A;

}  // namespace

// Only later MarkDirty calls use the new mask. Bits already set on elements stay until their
// updates clear them.
void qTwoDSetDoubleBuffered(int flag) { g_page_mask = flag ? (QTWOD_DIRTY_A | QTWOD_DIRTY_B) : QTWOD_DIRTY_A; }
uint32_t qTwoDGetPageMask() { return g_page_mask; }

// ---- CTwoDElement ----

CTwoDElement::CTwoDElement(int x_in, int y_in) : x(x_in), y(y_in) {}

// The links are left null: a copied next or parent would point into a list that does not contain
// the copy.
CTwoDElement::CTwoDElement(const CTwoDElement& other)
    : display_flags(other.display_flags), display_timer(other.display_timer), x(other.x), y(other.y),
      background(other.background), background_rect(other.background_rect), input_flags(other.input_flags) {}

CTwoDElement& CTwoDElement::operator=(const CTwoDElement& other) {
  if (this == &other) return *this;
  // Unlinking has to come before the copying, since Remove zeroes the input flags and would wipe
  // those taken from the other element.
  if (parent) parent->Remove(this);
  display_flags = other.display_flags;
  display_timer = other.display_timer;
  x = other.x;
  y = other.y;
  background = other.background;
  background_rect = other.background_rect;
  input_flags = other.input_flags;
  return *this;
}

// A group would otherwise walk into the freed element next frame.
CTwoDElement::~CTwoDElement() {
  if (parent) parent->Remove(this);
}

void CTwoDElement::Render() { DrawBackground(); }

void CTwoDElement::DrawBackground() {
  if (background) qRndrBlit(background, x, y, 0, &background_rect);
}

void CTwoDElement::SetPosition(int x_in, int y_in) {
  x = x_in;
  y = y_in;
  MarkDirty();
}

void CTwoDElement::SetX(int x_in) {
  x = x_in;
  MarkDirty();
}

void CTwoDElement::SetY(int y_in) {
  y = y_in;
  MarkDirty();
}

void CTwoDElement::SetBackground(QImgImage* image, const QVidRect* rect) {
  background = image;
  SetBackgroundRect(rect);
}

void CTwoDElement::SetBackgroundRect(const QVidRect* rect) {
  // A null rectangle keeps the earlier patch, so SetBackground can change the image alone.
  if (rect) background_rect = *rect;
}

void CTwoDElement::MarkDirty() { display_flags |= g_page_mask; }

// At most one dirty page is served per call, as a frame draws on one page. With both bits set the
// flags go from 12 to 8 on the first update and to 0 on the second. Without the redraw-on-dirty
// bit the element renders each time and its dirty bits are left alone.
void CTwoDElement::Update(float dt) {
  bool on_dirty = (display_flags & QTWOD_REDRAW_ON_DIRTY) != 0;
  if (display_flags & QTWOD_HIDDEN) {
    // One page erased per call; the timer rests while hidden.
    if (!on_dirty) return;
    if (display_flags & QTWOD_DIRTY_A) {
      DrawBackground();
      display_flags &= ~QTWOD_DIRTY_A;
    } else if (display_flags & QTWOD_DIRTY_B) {
      DrawBackground();
      display_flags &= ~QTWOD_DIRTY_B;
    }
    return;
  }
  if (!on_dirty) {
    Render();
  } else if (display_flags & QTWOD_DIRTY_A) {
    Render();
    display_flags &= ~QTWOD_DIRTY_A;
  } else if (display_flags & QTWOD_DIRTY_B) {
    Render();
    display_flags &= ~QTWOD_DIRTY_B;
  }
  CountDown(dt);
}

void CTwoDElement::CountDown(float dt) {
  if (!(display_flags & QTWOD_TIMED)) return;
  display_timer -= dt;
  if (display_timer <= 0.0f) Show(0);
}

void CTwoDElement::Reserved(int) {}
const QVidRect* CTwoDElement::GetHitRect() { return nullptr; }
void CTwoDElement::OnClick() {}
void CTwoDElement::OnRightClick() {}
void CTwoDElement::OnHover() {}
void CTwoDElement::OnEnter() {}
void CTwoDElement::OnLeave() {}
void CTwoDElement::OnPress() {}
void CTwoDElement::OnPressLost() {}
void CTwoDElement::OnDrag(int, int) {}
void CTwoDElement::OnRelease() {}
bool CTwoDElement::WantsInput(CTwoDGroup*, int) { return true; }
void CTwoDElement::AfterInput(CTwoDGroup*, int) {}

int CTwoDElement::HitTest(int px, int py) {
  if (display_flags & QTWOD_HIDDEN) return 0;
  const QVidRect* r = GetHitRect();
  // All four edges count as inside: left 10 and right 20 accept 11 columns. An element without a
  // hit rectangle, such as the base, is never hit.
  return r && px >= r->left && px <= r->right && py >= r->top && py <= r->bottom ? 1 : 0;
}

void CTwoDElement::Show(int flag) {
  if (flag) {
    // Only the change from hidden to shown asks for a redraw, so repeated Show(1) calls cost
    // nothing. Hiding sets no dirty bit: a caller that wants a redraw-on-dirty element erased must
    // also call MarkDirty.
    if (display_flags & QTWOD_HIDDEN) MarkDirty();
    display_flags &= ~QTWOD_HIDDEN;
  } else {
    display_flags |= QTWOD_HIDDEN;
  }
}

int CTwoDElement::GetX() { return x; }
int CTwoDElement::GetY() { return y; }
void CTwoDElement::SetWrapRect(const QVidRect*) {}

void CTwoDElement::GetBounds(QVidRect* out) {
  if (out) *out = {GetX(), GetY(), GetX(), GetY()};
}

void CTwoDElement::SetTimer(float seconds) {
  // The timer does not reveal a hidden element, and it does not run down while hidden, so callers
  // pair it with Show(1).
  display_timer = seconds;
  if (seconds >= 0.0f) {
    display_flags |= QTWOD_TIMED;
  } else {
    display_flags &= ~QTWOD_TIMED;
    display_flags |= QTWOD_HIDDEN;
  }
}

// ---- CTwoDGroup ----

CTwoDGroup::~CTwoDGroup() { Clear(); }

void CTwoDGroup::Update(float dt) {
  if (!active) return;
  ForEachChild([dt](CTwoDElement* e) { e->Update(dt); });
}

void CTwoDGroup::SetActive(int flag) { active = flag; }

// Adding a child that is already in this group moves it to the tail, which changes its place in
// the update and draw order.
int CTwoDGroup::Add(CTwoDElement* element) {
  if (!element) return 0;
  // Linking an element twice would cut its old list short or make a cycle.
  if (element->parent) element->parent->Remove(element);
  element->parent = this;
  element->next = nullptr;
  if (last) last->next = element;
  else first = element;
  last = element;
  return 1;
}

int CTwoDGroup::FindPrev(CTwoDElement* element, CTwoDElement** prev) {
  CTwoDElement* before = nullptr;
  for (CTwoDElement* e = first; e; before = e, e = e->next) {
    if (e == element) {
      if (prev) *prev = before;
      return 1;
    }
  }
  return 0;
}

int CTwoDGroup::Remove(CTwoDElement* element) {
  CTwoDElement* prev = nullptr;
  if (!element || !FindPrev(element, &prev)) return 0;
  // Clearing this makes StillVisiting false, which tells the caller in the walk to stop touching
  // the element. The comparison never reads through the pointer, so it also works once the element
  // is deleted.
  if (visiting_ == element) visiting_ = nullptr;
  // The walk saved its next step beforehand. In a list A, B, C, if A's call removes B, the saved
  // step moves from B to C.
  if (visiting_next_ == element) visiting_next_ = element->next;
  if (prev) prev->next = element->next;
  else first = element->next;
  // Removing the tail makes its predecessor the tail; removing the only child leaves both ends
  // null.
  if (last == element) last = prev;
  element->next = nullptr;
  element->parent = nullptr;
  element->input_flags = 0;
  return 1;
}

int CTwoDGroup::Clear() {
  // The successor is read before the link is cut. With the parent cleared, an element destroyed
  // later does not call back into this group, and a walk in progress ends after the current child.
  for (CTwoDElement* e = first; e;) {
    CTwoDElement* following = e->next;
    e->next = nullptr;
    e->parent = nullptr;
    e->input_flags = 0;
    e = following;
  }
  first = last = nullptr;
  visiting_ = visiting_next_ = nullptr;
  return 1;
}

void CTwoDGroup::SetChildFlags(uint32_t value) {
  // The new value replaces every bit except the hidden one: 0x1E gives 0x0E on a visible child and
  // 0x1E on a hidden one.
  for (CTwoDElement* e = first; e; e = e->next)
    e->display_flags = (value & ~QTWOD_HIDDEN) | (e->display_flags & QTWOD_HIDDEN);
}

// ---- CTwoDInputGroup ----

CTwoDInputGroup::CTwoDInputGroup(uint32_t mask) : press_mask(mask) {}

void CTwoDInputGroup::SetActive(int flag) { CTwoDGroup::SetActive(flag); }

// Sends one child the current mouse state as a sequence of calls. The hit test is made once at the
// start, so a handler that moves the child does not change which branch the rest of this pass
// takes.
void CTwoDInputGroup::Dispatch(CTwoDElement* child) {
  const int mx = mouse.x, my = mouse.y;
  const uint32_t left = static_cast<uint32_t>(mouse.left), right = static_cast<uint32_t>(mouse.right);
  const int inside = child->HitTest(mx, my) == 1;
  // Every call may remove or delete the child: stop at once when it did.
  auto gone = [&] { return !StillVisiting(child); };
  // A refusal skips all the handlers and leaves the hover and press flags untouched, but
  // AfterInput is still called.
  bool wants = child->WantsInput(this, inside);
  if (gone()) return;
  if (wants) {
    // This reference points into the child, so it must not be read after a callback until gone()
    // has been checked.
    uint16_t& f = child->input_flags;
    if ((right & 4) && (f & QTWOD_INPUT_PRESSED)) {
      f &= ~QTWOD_INPUT_PRESSED;
      child->OnPressLost();
      if (gone()) return;
    }
    if (inside) {
      // The first frame inside gives OnEnter and the following ones OnHover, never both in one
      // pass.
      if (!(f & QTWOD_INPUT_HOVER)) {
        f |= QTWOD_INPUT_HOVER;
        child->OnEnter();
      } else {
        child->OnHover();
      }
      if (gone()) return;
      if ((left & press_mask) && !(f & QTWOD_INPUT_PRESSED)) {
        f |= QTWOD_INPUT_PRESSED;
        child->OnPress();
        if (gone()) return;
      }
      // A click needs no earlier press on this child; being inside in this state is enough.
      if (left & 4) {
        child->OnClick();
        if (gone()) return;
      }
      if (right & 4) {
        child->OnRightClick();
        if (gone()) return;
      }
      if (left & 3) {
        child->OnDrag(mx, my);
        if (gone()) return;
      }
      if ((left & 4) && (f & QTWOD_INPUT_PRESSED)) {
        child->OnRelease();
        if (gone()) return;
      }
    } else {
      // This comes before the drag test on purpose: with a press mask of 1 and a left state of 1,
      // the press is dropped first and no OnDrag follows in that pass.
      if ((left & press_mask) && (f & QTWOD_INPUT_PRESSED)) {
        f &= ~QTWOD_INPUT_PRESSED;
        child->OnPressLost();
        if (gone()) return;
      }
      // Outside the element a drag goes on only while it is pressed, whereas inside it is sent
      // without a press.
      if ((left & 3) && (f & QTWOD_INPUT_PRESSED)) {
        child->OnDrag(mx, my);
        if (gone()) return;
      }
      if (f & QTWOD_INPUT_HOVER) {
        f &= ~QTWOD_INPUT_HOVER;
        child->OnLeave();
        if (gone()) return;
      }
    }
  }
  child->AfterInput(this, inside);
}

void CTwoDInputGroup::Update(float dt) {
  // An inactive group reads no mouse state and leaves its cursor undrawn too.
  if (!active) return;
  if (const QInMouseState* m = qInGetMouseState()) mouse = *m;
  // Input goes out before any child draws, so what the handlers change shows in the same frame.
  ForEachChild([this](CTwoDElement* e) { Dispatch(e); });
  // The erase uses last frame's position, so it must precede SetPosition; done after the children
  // drew, it would paint background over them.
  if (cursor) cursor->DrawBackground();
  BeforeDraw();
  CTwoDGroup::Update(dt);
  if (cursor) {
    // Setting the position also marks the cursor dirty, so one that redraws only on dirty pages is
    // still drawn each frame.
    cursor->SetPosition(mouse.x, mouse.y);
    cursor->Update(dt);
  }
}
