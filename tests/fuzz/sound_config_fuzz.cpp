// The sound configuration and group readers on arbitrary node streams: what
// they keep is whole (every group's entries are there, none reaches itself,
// every weight is usable), and the groups' players run on it without a hang.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qReader/qRdr.h"
#include "qSound/qSndInternal.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlPath.h"
#include "qUtil/qUtlTimer.h"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

QSndGroup* named(const char* name) { return reinterpret_cast<QSndGroup*>(qSndFindGroup(name)); }

// Whether g is among the groups its entries name, by the lookup players use.
bool reaches(QSndGroup* from, QSndGroup* g, std::vector<QSndGroup*>* seen) {
  for (QSndGroup* s : *seen)
    if (s == from) return false;
  seen->push_back(from);
  for (int i = 0; i < from->entry_count; ++i)
    for (QSndGroupEntry* e = &from->entries[i]; e; e = e->next)
      if (QSndGroup* n = named(e->sound_name); n && (n == g || reaches(n, g, seen))) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool scene = [] {
    kwSetSaveEnable(0);
    kwSetNodeArraySize(64);
    return kwNodeArrayInit() == 0;
  }();
  check(scene);
  QRdrNode* root = qRdrNodeNew(QRDR_LIST, 1);
  if (!qRdrRead(std::span<const uint8_t>(data, size), root)) {
    qRdrFree(root);
    return 0;
  }
  _qSndReset();
  check(qSndInit(nullptr) == 1);
  check(_qSndOpenDevice() == 1);
  _qSndReadConfig(root);

  std::vector<QSndGroup*> groups;
  if (qsnd.groups) {
    QListNode* n = qsnd.groups->head;
    for (int k = 0; k < qsnd.groups->count; ++k, n = n->next) groups.push_back(static_cast<QSndGroup*>(n->item));
  }
  for (QSndGroup* g : groups) {
    check(g->kind == 1 && g->entry_count >= 0 && (g->entry_count == 0 || g->entries));
    check(g->dynamic_factor >= 0.0f && g->dynamic_factor <= 1.0f);
    for (int i = 0; i < g->entry_count; ++i) check(!(g->entries[i].weight <= 0.0001f));
    std::vector<QSndGroup*> seen;
    check(!g->name || named(g->name) != g || !reaches(g, g, &seen));
  }
  for (QSndSet* set : qsnd.sets)
    for (int i = 0; i < set->count; ++i) {
      const QSndSound& s = set->sounds[i];
      check(s.kind == 0 && s.volume >= 0.0f && s.volume <= 1.0f);
    }

  // Every group played and stepped for a while; sounds are unloaded, so only
  // silent entries and nested groups do anything.
  qutl_frame_time = 0.25f;
  for (QSndGroup* g : groups) qSndPlay(reinterpret_cast<QSndSound*>(g), 1.0f);
  for (int frame = 0; frame < 16; ++frame) kwListRunFrame();
  check(qsnd.running.size() + qsnd.free_players.size() <= 4096);
  qSndStopAll();
  kwListRunFrame();
  _qSndReset();
  kwDeleteAllNodes();
  qUtlPathListFreeGlobal();
  return 0;
}
