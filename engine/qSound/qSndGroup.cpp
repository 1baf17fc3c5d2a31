// Sound groups: reading SOUND_GROUPS, the weighted pick, and the players'
// five states, ticked by the group node's action callback.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwSound.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"
#include "qSound/qSndInternal.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"

namespace {

constexpr float kNoWeight = 0.0001f;     // at or below it, a weight counts as unset
constexpr float kLeastWeight = 0.001f;   // what a dynamic pick leaves to the others
constexpr float kPickTolerance = 0.001f;  // of the weights' sum

// Groups travel through the sound functions as QSndSound pointers and players as QSndVoice
// pointers. The kind field tells them apart, 1 for a group or player and 0 for a plain sound or
// voice, and must be checked before a cast back.
QSndGroup* asGroup(QSndSound* s) { return reinterpret_cast<QSndGroup*>(s); }
QSndSound* asSound(QSndGroup* g) { return reinterpret_cast<QSndSound*>(g); }
QSndGroupPlayer* asPlayer(QSndVoice* v) { return reinterpret_cast<QSndGroupPlayer*>(v); }
QSndVoice* asHandle(QSndGroupPlayer* p) { return reinterpret_cast<QSndVoice*>(p); }

// remaining counts down to 0 as the entry plays; -1 means no limit and is not counted down.
bool isLive(const QSndGroupEntry& e) { return e.remaining != 0; }

// ---- Reading ----

int16_t toShort(float v) { return static_cast<int16_t>(_qSndTruncClamp(v, INT16_MIN, INT16_MAX, 0)); }
// Keeps the low half with its sign: 65535 becomes -1, and 70000 becomes 4464.
int16_t lowBits(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

// The value after a key: a number into *out, else the key's report with the
// group's name as read so far.
bool readNumber(const QRdrNode* list, int index, float* out, const char* key, const QSndGroup* g) {
  if (_qSndNumberAt(list, index, out)) return true;
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Error loading %s for sound group (%s)", key,
             g->name ? g->name : "");
  return false;
}

// A count: a float rounded (PLAY_COUNT) or truncated (REPEAT), an integer's low 16 bits.
bool readCount(const QRdrNode* list, int index, int16_t* out, bool round, const char* key, const QSndGroup* g) {
  if (index <= _qSndElementCount(list)) {
    const QRdrNode& n = list->value.list[index];
    if (n.type == QRDR_INT) {
      *out = lowBits(n.value.i);
      return true;
    }
    if (n.type == QRDR_FLOAT) {
      *out = toShort(round ? n.value.f + 0.5f : n.value.f);
      return true;
    }
  }
  float ignored;
  // Reached for a missing element or one that is not a number, so this call serves for its error
  // report and returns false.
  return readNumber(list, index, &ignored, key, g);
}

void freeChain(QSndGroupEntry* e) {
  while (e) {
    QSndGroupEntry* next = e->next;
    qUtlFree(e);
    e = next;
  }
}

// The first entry of each chain lies inside the entries array; the followers were allocated one by
// one and are freed separately. Names belong to the configuration tree and are left alone.
void freeGroup(QSndGroup* g) {
  for (int i = 0; i < g->entry_count; ++i) freeChain(g->entries[i].next);
  qUtlFree(g->entries);
  qUtlFree(g);
}

QSndGroupEntry* lastOf(QSndGroupEntry* e) {
  while (e->next) e = e->next;
  return e;
}

// Reads one chain of entries that play in turn. In the list (A (B DELAY_PLAY 2) WEIGHT 5), A goes
// into entry, the inner list makes a follower for B with delay 2, and WEIGHT then also goes to B,
// because filling has moved to the end of the chain. A list as the first element fills the same
// entry instead.
void readEntry(QSndGroupEntry* entry, const QRdrNode* list, const QSndGroup* g) {
  // Zeroed memory means that no count was given, so the entry gets no limit. An explicit
  // PLAY_COUNT of 0 is read later and stays, which leaves the entry unplayable.
  if (entry->remaining == 0) entry->remaining = -1;
  entry->play_count = entry->remaining;
  QSndGroupEntry* filling = entry;
  int n = _qSndElementCount(list);
  for (int i = 1; i <= n; ++i) {
    const QRdrNode& el = list->value.list[i];
    if (el.type == QRDR_LIST) {
      if (i == 1) {
        readEntry(filling, &el, g);
      } else {
        // The rest of this list fills the entry that follows.
        auto* next = static_cast<QSndGroupEntry*>(qUtlCalloc(1, sizeof(QSndGroupEntry)));
        filling->next = next;
        readEntry(next, &el, g);
      }
      filling = lastOf(filling);
      continue;
    }
    if (el.type != QRDR_STRING) continue;
    const char* key = el.value.text;
    if (std::strcmp(key, "DELAY_PLAY") == 0) {
      // The ++i steps over the value even when it is not a number, so a bad value is reported and
      // not taken for a key or a name.
      readNumber(list, ++i, &filling->delay_play, key, g);
    } else if (std::strcmp(key, "PLAY_COUNT") == 0) {
      if (readCount(list, ++i, &filling->remaining, true, key, g)) filling->play_count = filling->remaining;
    } else if (std::strcmp(key, "WEIGHT") == 0) {
      readNumber(list, ++i, &filling->weight, key, g);
    } else if (std::strcmp(key, "PLAY_SOLO") == 0) {
      filling->solo = 1;
    } else {
      // A string that is no key is the sound's name; a second one replaces the first.
      filling->sound_name = key;
    }
  }
}

QSndGroup* readGroup(const QRdrNode* list) {
  auto* g = static_cast<QSndGroup*>(qUtlCalloc(1, sizeof(QSndGroup)));
  g->kind = 1;
  int n = _qSndElementCount(list);
  for (int i = 1; i <= n; ++i) {
    const QRdrNode& el = list->value.list[i];
    if (el.type == QRDR_LIST) {
      // Growing the array may move it. Nothing points at its elements yet, and followers are
      // linked by pointers to memory outside it, so the chains survive.
      g->entries = static_cast<QSndGroupEntry*>(
          qUtlRealloc(g->entries, static_cast<int>((g->entry_count + 1) * sizeof(QSndGroupEntry))));
      QSndGroupEntry* e = &g->entries[g->entry_count++];
      *e = QSndGroupEntry{};
      readEntry(e, &el, g);
      continue;
    }
    if (el.type != QRDR_STRING) continue;
    const char* key = el.value.text;
    if (std::strcmp(key, "DELAY_REPEAT") == 0) {
      readNumber(list, ++i, &g->delay_repeat, key, g);
    } else if (std::strcmp(key, "DELAY_TERMINATION") == 0) {
      readNumber(list, ++i, &g->delay_termination, key, g);
    } else if (std::strcmp(key, "DYNAMIC_WEIGHTS") == 0) {
      g->dynamic = 1;
      float f;
      // Clamped to 0..1, so a pick can lower an entry's weight but not raise it; NaN becomes 0.
      if (readNumber(list, ++i, &f, key, g)) g->dynamic_factor = f > 0.0f ? (f > 1.0f ? 1.0f : f) : 0.0f;
    } else if (std::strcmp(key, "REPEAT") == 0) {
      readCount(list, ++i, &g->repeat, false, key, g);
    } else if (std::strcmp(key, "PLAY_SOLO") == 0) {
      g->solo = 1;
    } else {
      g->name = key;
    }
  }
  // One unset weight discards them all: four entries then get 25 each, even if three had weights.
  // Weights of followers do not matter, as a pick chooses among the first entries of the chains.
  bool unset = false;
  for (int i = 0; i < g->entry_count; ++i)
    if (g->entries[i].weight <= kNoWeight) unset = true;
  if (unset)
    for (int i = 0; i < g->entry_count; ++i) g->entries[i].weight = 100.0f / static_cast<float>(g->entry_count);
  return g;
}

// Takes the first match. Groups are prepended as they are read, so among several of one name the
// last read is found.
QSndGroup* findDefinition(const char* name) {
  if (!qsnd.groups || !name) return nullptr;
  QListNode* n = qsnd.groups->head;
  for (int k = 0; k < qsnd.groups->count; ++k, n = n->next) {
    auto* g = static_cast<QSndGroup*>(n->item);
    if (g->name && std::strcmp(g->name, name) == 0) return g;
  }
  return nullptr;
}

// A group whose players would start players of itself multiplies every
// pass: every group that reaches itself through the groups its entries name
// is refused. A refused group may have hidden another of its name, which the
// names then reach instead, so the search runs again until nothing is refused.
std::vector<QSndGroup*> selfReaching() {
  std::vector<QSndGroup*> all;
  std::unordered_map<std::string_view, int> by_name;  // the first of a name wins, as in a lookup
  QListNode* node = qsnd.groups->head;
  for (int k = 0; k < qsnd.groups->count; ++k, node = node->next) {
    auto* g = static_cast<QSndGroup*>(node->item);
    if (g->name) by_name.emplace(g->name, static_cast<int>(all.size()));
    all.push_back(g);
  }
  // names[i] lists the groups that group i can start, followers included. Names that match no
  // group are plain sounds or unknown and lead nowhere.
  std::vector<std::vector<int>> names(all.size());
  for (size_t i = 0; i < all.size(); ++i)
    for (int j = 0; j < all[i]->entry_count; ++j)
      for (QSndGroupEntry* e = &all[i]->entries[j]; e; e = e->next)
        if (e->sound_name)
          if (auto it = by_name.find(e->sound_name); it != by_name.end()) names[i].push_back(it->second);
  std::vector<QSndGroup*> found;
  std::vector<int> seen(all.size(), -1), todo;
  for (size_t i = 0; i < all.size(); ++i) {
    // The search begins at the groups that i names, not at i, so meeting i means a real loop. If A
    // names B and B names A, both are found; a C that names A is not, as nothing leads back to it.
    todo.assign(names[i].begin(), names[i].end());
    bool loops = false;
    while (!todo.empty() && !loops) {
      int at = todo.back();
      todo.pop_back();
      // seen holds the number of the last search that visited a group, so it needs no clearing
      // between searches, and a loop that does not include i cannot hold the search for ever.
      if (seen[at] == static_cast<int>(i)) continue;
      seen[at] = static_cast<int>(i);
      loops = at == static_cast<int>(i);
      todo.insert(todo.end(), names[at].begin(), names[at].end());
    }
    if (loops) found.push_back(all[i]);
  }
  return found;
}

// Ends because each round removes at least one group. The refused groups are freed after the
// search is complete, since it reads all of them.
void refuseSelfReaching() {
  for (std::vector<QSndGroup*> refused = selfReaching(); !refused.empty(); refused = selfReaching())
    for (QSndGroup* g : refused) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Sound group (%s) plays itself through its entries: refused",
                 g->name ? g->name : "");
      qListRemove(qsnd.groups, g);
      freeGroup(g);
    }
}

// ---- Players ----

bool isRunning(const QSndGroupPlayer* p) {
  return std::find(qsnd.running.begin(), qsnd.running.end(), p) != qsnd.running.end();
}

// Room grows from 4 by doubling: 4, 8, 16.
void addVoice(QSndGroupPlayer* p, QSndVoice* v) {
  if (p->voice_count == p->voice_room) {
    p->voice_room = p->voice_room ? 2 * p->voice_room : 4;
    p->voices = static_cast<QSndVoice**>(qUtlRealloc(p->voices, p->voice_room * static_cast<int>(sizeof(QSndVoice*))));
  }
  p->voices[p->voice_count++] = v;
}

// Removes the handles `drop` says so, moving the last handle into each place.
template <class F>
void dropVoices(QSndGroupPlayer* p, F drop) {
  // i stays put after a removal so that the handle moved into the place is tested too: with a
  // dropped from a, b, c, the next test is on c at index 0. The order of the handles is not kept.
  for (int i = 0; i < p->voice_count;)
    if (drop(p->voices[i])) p->voices[i] = p->voices[--p->voice_count];
    else ++i;
}

bool anyPlaying(QSndGroupPlayer* p) {
  for (int i = 0; i < p->voice_count; ++i)
    if (qSndIsPlaying(p->voices[i]) == 1) return true;
  return false;
}

void freeVoices(QSndGroupPlayer* p) {
  qUtlFree(p->voices);
  p->voices = nullptr;
  p->voice_count = p->voice_room = 0;
}

// Solo works both ways: p->solo makes the next entry wait for a solo entry just played, and the
// coming entry's own solo makes it wait for what still sounds.
bool waiting(QSndGroupPlayer* p) {
  return (p->solo || (p->current && p->current->solo)) && anyPlaying(p);
}

// Picks the first (or next) entry: playing when there is one, else finished.
void pickInto(QSndGroupPlayer* p) {
  // The pick is null when no entry may play any more, which ends the player before its repeats are
  // used up.
  p->current = qSndGroupPick(p->group);
  p->state = p->current ? QSND_GROUP_PLAYING : QSND_GROUP_FINISHED;
}

void playEntry(QSndGroupPlayer* p, QSndGroupEntry* e) {
  // The name is looked up at the first play and the result kept; a name that is not found is tried
  // again next time. An entry named NULL makes no sound, but its delay and count still apply.
  if (!e->sound && e->sound_name && std::strcmp(e->sound_name, "NULL") != 0) e->sound = qSndFind(e->sound_name);
  if (e->sound) {
    QSndVoice* v = p->positioned ? qSndPlay3D(e->sound, &p->position, p->volume, &p->velocity)
                                 : qSndPlay(e->sound, p->volume);
    if (v) addVoice(p, v);
  }
  if (e->remaining > 0) --e->remaining;
}

void stepPlaying(QSndGroupPlayer* p) {
  // Returning before the frame time is added holds the entry's delay until the solo wait is over.
  if (waiting(p)) return;
  p->timer += qutl_frame_time;
  // Several entries can start in one frame: the timer restarts at 0 after each, so a follower with
  // no delay plays at once. Time left over from a delay is not carried on. A used-up follower is
  // passed in silence, though its delay has been waited for.
  while (p->current && p->timer >= p->current->delay_play) {
    QSndGroupEntry* e = p->current;
    if (isLive(*e)) playEntry(p, e);
    p->timer = 0.0f;
    p->solo = e->solo;
    p->current = e->next;
    if (p->current && waiting(p)) return;
  }
  if (p->current) return;
  QSndGroup* g = p->group;
  // passes counts repeats, not plays: a repeat of 2 gives three passes in all, and 0 gives one.
  // With -1 passes stays 0 and never matches, so the group goes on until it is stopped or has no
  // entry left to pick.
  if (p->passes != g->repeat) {
    if (g->repeat != -1) ++p->passes;
    p->state = QSND_GROUP_DELAY_REPEAT;
  } else if (g->delay_termination > 0.0f) {
    p->timer = 0.0f;
    p->state = QSND_GROUP_DELAY_TERMINATION;
  } else {
    p->state = QSND_GROUP_FINISHED;
  }
}

void start(QSndGroupPlayer* p) {
  p->timer = 0.0f;
  p->passes = 0;
  p->current = nullptr;
  p->voice_count = 0;
  if (p->group->entry_count > 0) {
    pickInto(p);
    if (p->current) p->solo = p->current->solo;
  } else {
    p->state = QSND_GROUP_FINISHED;
  }
}

// One call handles one state. qSndGroupPlay makes the first call, which picks an entry, so the
// first sound starts no earlier than the next tick.
void step(QSndGroupPlayer* p) {
  switch (p->state) {
    case QSND_GROUP_START:
      start(p);
      break;
    case QSND_GROUP_PLAYING:
      stepPlaying(p);
      break;
    case QSND_GROUP_DELAY_REPEAT:
      p->timer += qutl_frame_time;
      if (p->timer >= p->group->delay_repeat) {
        p->timer = 0.0f;
        // Each repeat picks anew, so another chain may play this time.
        pickInto(p);
      }
      break;
    case QSND_GROUP_DELAY_TERMINATION:
      p->timer += qutl_frame_time;
      if (p->timer >= p->group->delay_termination) {
        p->timer = 0.0f;
        p->state = QSND_GROUP_FINISHED;
      }
      break;
    default:
      // A finished player waits here until the tick has dropped its last ended voice. One player
      // is marked per tick; others that are ready keep their state and get their turn later.
      if (p->voice_count == 0 && !qsnd.marked) {
        freeVoices(p);
        qsnd.marked = p;
      }
      break;
  }
}

// The node dies with the scene (every mission teardown deletes all nodes),
// so it is ours only while it is in use with our callback.
bool nodeAlive() {
  Node* n = qsnd.group_node;
  return n && kwIsInitialized() && kwNodeInUse(n) && n->action_callback == qSndGroupTick;
}

// The node exists for its action callback, which drives the players. It is made again on the next
// play after a scene has taken the old one away.
bool ensureNode() {
  if (nodeAlive()) return true;
  qsnd.group_node = nullptr;
  if (!kwIsInitialized()) return false;
  Node* n = kwObject3DNew();
  if (!n) return false;
  if (kwNodeAppendActionCallback(n, qSndGroupTick) != KW_OK) {
    kwNodeDeleteGeneric(n);
    return false;
  }
  qsnd.group_node = n;
  return true;
}

// The player moves to free_players and its memory is kept, so an old handle fails isRunning until
// the player is used again. This runs after the tick's loop, when no player is being stepped.
void recycleMarked() {
  QSndGroupPlayer* p = qsnd.marked;
  qsnd.marked = nullptr;
  if (!p) return;
  auto at = std::find(qsnd.running.begin(), qsnd.running.end(), p);
  if (at == qsnd.running.end()) return;
  qsnd.running.erase(at);
  qsnd.free_players.insert(qsnd.free_players.begin(), p);
  // Its handle may come back for another group: nothing may still follow it.
  QSndVoice* handle = asHandle(p);
  for (QSndGroupPlayer* other : qsnd.running) dropVoices(other, [handle](QSndVoice* v) { return v == handle; });
}

void eachEntry(QSndGroup* g, void (*fn)(QSndGroupEntry*)) {
  for (int i = 0; i < g->entry_count; ++i)
    for (QSndGroupEntry* e = &g->entries[i]; e; e = e->next) fn(e);
}

}  // namespace

int qSndReadGroups(QRdrNode* groups) {
  QSND_GUARD;
  if (!groups || groups->type != QRDR_LIST) return 0;
  if (!qsnd.groups) qsnd.groups = qListNew();
  int n = _qSndElementCount(groups);
  for (int i = 1; i <= n; ++i) {
    const QRdrNode& el = groups->value.list[i];
    // Prepending lets a group from a later file take the place of an earlier one of the same name.
    if (el.type == QRDR_LIST) qListPrepend(qsnd.groups, readGroup(&el));
  }
  // Checked after the whole list is read, because an entry may name a group that comes later.
  refuseSelfReaching();
  return 1;
}

QSndSound* qSndFindGroup(const char* name) {
  QSND_GUARD;
  QSndGroup* g = findDefinition(name);
  return g ? asSound(g) : nullptr;
}

// Weighted choice among the entries that may still play. With weights 50, 30 and 20 and r at 60,
// the running sum is 50, then 80, so the second is picked. A single entry is returned at once and
// its weight is left alone.
QSndGroupEntry* qSndGroupPick(QSndGroup* g) {
  if (!g || g->entry_count <= 0) return nullptr;
  if (g->entry_count == 1) return isLive(g->entries[0]) ? &g->entries[0] : nullptr;
  float sum = 0.0f;
  for (int i = 0; i < g->entry_count; ++i)
    if (isLive(g->entries[i])) sum += g->entries[i].weight;
  // Rounding can leave the running sum just below r at the end; the tolerance still lets the last
  // entry be picked.
  float eps = sum * kPickTolerance;
  float r = static_cast<float>(qUtlRand()) * (1.0f / static_cast<float>(QUTL_RAND_MAX)) * sum;
  QSndGroupEntry* picked = nullptr;
  float running = 0.0f;
  for (int i = 0; i < g->entry_count && !picked; ++i) {
    QSndGroupEntry& e = g->entries[i];
    if (!isLive(e)) continue;
    running += e.weight;
    if (running + eps >= r) picked = &e;
  }
  if (!picked || !g->dynamic) return picked;
  // Makes a repeat less likely: from 50 and 50 with a factor of 0.5, the picked entry falls to 25,
  // and scaling back to a sum of 100 gives about 33.3 and 66.7.
  picked->weight *= g->dynamic_factor;
  float total = 0.0f;
  for (int i = 0; i < g->entry_count; ++i) {
    QSndGroupEntry& e = g->entries[i];
    if (!isLive(e)) continue;
    // Scaling cannot lift a weight of 0, so an entry taken there by a factor of 0 gets this floor
    // once another is picked. The floor also keeps the total above 0.
    if (&e != picked && e.weight < kLeastWeight) e.weight = kLeastWeight;
    total += e.weight;
  }
  if (total > 0.0f)
    for (int i = 0; i < g->entry_count; ++i)
      if (isLive(g->entries[i])) g->entries[i].weight *= 100.0f / total;
  return picked;
}

QSndVoice* qSndGroupPlay(QSndSound* sound, int positioned, float volume, const Vec3* position,
                         const Vec3* velocity) {
  QSND_GUARD;
  if (!sound || _qSndSoundKind(sound) != 1 || !ensureNode()) return nullptr;
  QSndGroup* g = asGroup(sound);
  // A solo group is refused while one of its players is still listed as running, which includes
  // its delays and the wait for its last voices.
  if (g->solo)
    for (QSndGroupPlayer* p : qsnd.running)
      if (p->group == g) return nullptr;
  QSndGroupPlayer* p;
  if (qsnd.free_players.empty()) {
    p = static_cast<QSndGroupPlayer*>(qUtlCalloc(1, sizeof(QSndGroupPlayer)));
  } else {
    p = qsnd.free_players.front();
    qsnd.free_players.erase(qsnd.free_players.begin());
    // The voice array must go before the player is overwritten, or its pointer would be lost.
    freeVoices(p);
    *p = QSndGroupPlayer{};
  }
  qsnd.running.insert(qsnd.running.begin(), p);
  p->volume = volume;
  p->kind = 1;
  p->group = g;
  p->state = QSND_GROUP_START;
  if (positioned && position) {
    p->positioned = 1;
    p->position = *position;
    p->velocity = velocity ? *velocity : Vec3{0, 0, 0};
  }
  step(p);
  return asHandle(p);
}

void qSndGroupTick(Node*) {
  QSND_GUARD;
  qsnd.marked = nullptr;
  // Players started during the tick (nested groups) wait for the next one.
  qsnd.ticking = qsnd.running;
  for (QSndGroupPlayer* p : qsnd.ticking) {
    // Ended voices go before the step, so the finished state sees an accurate count.
    dropVoices(p, [](QSndVoice* v) { return qSndIsPlaying(v) != 1; });
    step(p);
  }
  recycleMarked();
}

int qSndGroupIsPlaying(QSndVoice* handle) {
  QSND_GUARD;
  QSndGroupPlayer* p = asPlayer(handle);
  // isRunning comes before the player is read. A player in a delay with nothing sounding gives 0,
  // although it is still running.
  return handle && isRunning(p) && anyPlaying(p) ? 1 : 0;
}

int qSndGroupStop(QSndVoice* handle) {
  QSND_GUARD;
  QSndGroupPlayer* p = asPlayer(handle);
  if (!handle || !isRunning(p)) return 0;
  for (int i = 0; i < p->voice_count; ++i)
    if (qSndIsPlaying(p->voices[i]) == 1) qSndStop(p->voices[i]);
  // The player stays in the running list until a later tick finds its voices ended and recycles
  // it; until then it still blocks a solo group.
  p->state = QSND_GROUP_FINISHED;
  return 1;
}

void qSndGroupStopAll() {
  QSND_GUARD;
  std::vector<QSndGroupPlayer*> all = qsnd.running;
  for (QSndGroupPlayer* p : all) qSndGroupStop(asHandle(p));
}

// Restores the counts as read and forgets the sounds found by name, so the next play looks them up
// again and cannot use one freed in the meantime.
void qSndGroupResetCounts() {
  QSND_GUARD;
  if (!qsnd.groups) return;
  QListNode* n = qsnd.groups->head;
  for (int k = 0; k < qsnd.groups->count; ++k, n = n->next)
    eachEntry(static_cast<QSndGroup*>(n->item), [](QSndGroupEntry* e) {
      e->remaining = e->play_count;
      e->sound = nullptr;
    });
}

int qSndFreeGroups() {
  QSND_GUARD;
  // Groups and their players go first, and every set after them: no sound
  // node may keep a handle into either.
  kwSoundForget(nullptr);
  // A node that the scene has already deleted must not be touched, so its pointer is just dropped
  // below. The callback is taken off a live one before deletion.
  if (nodeAlive()) {
    kwNodeSetActionCallback(qsnd.group_node, nullptr);
    kwNodeDeleteGeneric(qsnd.group_node);
  }
  qsnd.group_node = nullptr;
  // Players go before the groups they point to. The free list is emptied as well, since its
  // players own their memory too.
  for (auto* list : {&qsnd.running, &qsnd.free_players}) {
    for (QSndGroupPlayer* p : *list) {
      freeVoices(p);
      qUtlFree(p);
    }
    list->clear();
  }
  qsnd.ticking.clear();
  qsnd.marked = nullptr;
  if (qsnd.groups) {
    while (qsnd.groups->count) freeGroup(static_cast<QSndGroup*>(qListPopHead(qsnd.groups)));
    qsnd.groups = qListFree(qsnd.groups);
  }
  return 1;
}

void _qSndGroupDropSound(QSndSound* sound) {
  // The kind is tested first because a handle of a nested group is a player and has no owner to
  // read.
  auto owned = [sound](QSndVoice* v) { return _qSndHandleKind(v) == 0 && v->owner == sound; };
  for (QSndGroupPlayer* p : qsnd.running) dropVoices(p, owned);
  for (QSndGroupPlayer* p : qsnd.free_players) dropVoices(p, owned);
}
