// What the game's tests put into the program's links (game/app/GameLinks.h):
// a test takes ProgramLinks(), replaces what it fakes and installs them.
#pragma once
#include "game/app/GameLinkEntries.h"
#include "game/app/GameLinks.h"

// An entry that does nothing and answers 0, false, null or an empty value,
// for a test that leaves that room out.
struct NoCall {
  template <class R, class... A>
  using Fn = R (*)(A...);
  template <class R, class... A>
  operator Fn<R, A...>() const {
    return [](A...) -> R { return R(); };
  }
};
inline constexpr NoCall kNoCall;

// A table whose every entry does nothing: a test's recording calls go in.
template <class Table>
Table NoCallsOf();
#define GAME_TEST_NO_CALL(entry) t.entry = kNoCall;
#define GAME_TEST_NO_CALLS(member, global, type, entries) \
  template <>                                              \
  inline type NoCallsOf<type>() {                          \
    type t;                                                \
    entries(GAME_TEST_NO_CALL) return t;                   \
  }
GAME_LINK_TABLES(GAME_TEST_NO_CALLS)
#undef GAME_TEST_NO_CALLS
#undef GAME_TEST_NO_CALL
