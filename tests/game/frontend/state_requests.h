// The state changes a page asked of the application, as kind and target,
// taken off its queue.
#pragma once
#include <utility>
#include <vector>

#include "app/shell/CQGameApp.h"

inline std::vector<std::pair<int, CQGameState*>> TakeStateRequests(CQGameApp& app) {
  std::vector<std::pair<int, CQGameState*>> out;
  for (const QStateTransition& t : app.transitions) out.emplace_back(t.kind, t.target);
  app.transitions.clear();
  return out;
}
