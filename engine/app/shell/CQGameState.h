// The interface of every application state. The game owns the states; the
// application's stack and queue only point to them.
#pragma once

class CQGameState {
 public:
  virtual ~CQGameState() = default;
  // Window activation, top state only; 0 for deactivation.
  virtual void OnActivate(int) {}
  // At once, when a push or replace to this state is requested.
  virtual void OnQueued() {}
  // When a push or replace is applied; non-zero means entered.
  virtual int Enter() { return 1; }
  // Once per pass while on top and nothing is queued; non-zero ends the program.
  virtual int Tick() { return 0; }
  // At once, when a pop or replace away from this top state is requested.
  virtual void OnLeaving() {}
  // When a pop or replace removes this state.
  virtual void Exit() {}
  // When a push is applied over this state.
  virtual void Suspend(int) {}
  // When a pop makes this state the top again.
  virtual void Resume(int) {}
  // MCI notifications, top state only.
  virtual int OnMciNotify(int, int) { return 1; }
  // Whether the run loop, after this state's tick, waits for the next
  // display frame or a message (on the real clock): pages and menus, which
  // have nothing to do in between. A state that times itself says 0.
  virtual int PacedByDisplay() { return 1; }
};
