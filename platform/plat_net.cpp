// The host's star (membership, groups, the stamping relay) and the in-memory
// hub that tests run several peers on.
#include "platform/plat_net.h"

#include <algorithm>
#include <random>

void platNetRandom(uint8_t* out, size_t size) {
  std::random_device source;
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(source());
}

// An empty name passes, and the length counts bytes.
bool platNetNameValid(const std::string& name) {
  return name.size() <= PLAT_NET_NAME_MAX && name.find('\0') == std::string::npos;
}

PlatNetStar::PlatNetStar(PlatNetSessionDesc desc, Deliver deliver)
    : desc_(std::move(desc)), deliver_(std::move(deliver)) {
  // A request outside the range is pulled in, not refused: 1 becomes 2 and 20 becomes 8.
  desc_.max_players = std::clamp<int32_t>(desc_.max_players, PLAT_NET_MIN_PLAYERS, PLAT_NET_MAX_PLAYERS);
  desc_.current_players = 0;
}

// Members and groups share one number space. 0 stays free because it means every other member in
// relay, nobody excluded in toAllBut and no team in Member::group.
uint32_t PlatNetStar::freshId() {
  for (;;) {
    uint32_t id = 0;
    platNetRandom(reinterpret_cast<uint8_t*>(&id), sizeof id);
    if (id != 0 && !members_.count(id) && !groups_.count(id)) return id;
  }
}

std::vector<uint32_t> PlatNetStar::memberIds() const { return order_; }

// Rebuilds the lists from scratch, so it must run after each change of order_ or group_order_.
// current_players counts everyone, while the lists stop at 8: of ten groups, the two newest are
// left out.
void PlatNetStar::roster() {
  desc_.current_players = static_cast<int32_t>(order_.size());
  desc_.groups.clear();
  for (uint32_t g : group_order_) {
    if (desc_.groups.size() >= PLAT_NET_MAX_PLAYERS) break;
    // operator[] would create an entry for an unknown id, so group_order_ and groups_ must hold
    // the same ids.
    desc_.groups.emplace_back(g, groups_[g].name);
  }
  desc_.players.clear();
  for (uint32_t m : order_) {
    if (desc_.players.size() >= PLAT_NET_MAX_PLAYERS) break;
    desc_.players.push_back(members_[m].name);
  }
}

// deliver_ runs inside the loop over order_, so the callback must not add or remove members: that
// would invalidate the iteration.
void PlatNetStar::toAllBut(uint32_t except, const PlatNetEvent& e) {
  for (uint32_t m : order_)
    if (m != except) deliver_(m, e);
}

uint32_t PlatNetStar::join(const std::string& name, const std::vector<uint8_t>& data,
                           const std::function<void(uint32_t)>& admitted) {
  // The refusals come before the first change, so a failed join leaves the session as it was.
  if (static_cast<int32_t>(order_.size()) >= desc_.max_players || !platNetNameValid(name)) return 0;
  if (!data.empty() && data.size() != PLAT_NET_TEAM_DATA) return 0;
  const uint32_t id = freshId();
  members_[id] = Member{name, data, 0, 0};
  order_.push_back(id);
  // Set by the first join and not cleared in leave, so the role does not pass to another member.
  if (!host_) host_ = id;
  roster();
  if (admitted) admitted(id);
  // The joiner learns what exists: groups first, so that team data can name them.
  for (uint32_t g : group_order_) {
    PlatNetEvent e{PlatNetEventType::GROUP_CREATED, 0, g, groups_[g].name, {}};
    deliver_(id, e);
  }
  for (uint32_t m : order_) {
    if (m == id) continue;
    const Member& other = members_[m];
    deliver_(id, PlatNetEvent{PlatNetEventType::PLAYER_CREATED, 0, m, other.name, other.data});
    if (other.group) deliver_(id, PlatNetEvent{PlatNetEventType::ADD_TO_GROUP, m, other.group, {}, {}});
  }
  toAllBut(id, PlatNetEvent{PlatNetEventType::PLAYER_CREATED, 0, id, name, data});
  return id;
}

void PlatNetStar::leave(uint32_t member) {
  // An unknown id is ignored, so a second call does nothing. The member is erased first, so its
  // own team choice no longer counts in the search below.
  if (!members_.erase(member)) return;
  order_.erase(std::find(order_.begin(), order_.end(), member));
  roster();
  toAllBut(member, PlatNetEvent{PlatNetEventType::PLAYER_DESTROYED, 0, member, {}, {}});
  // Its teams that nobody is in go with it, or joins and leaves fill the session's.
  std::vector<uint32_t> empty;
  // The ids are collected first because removeGroup erases from group_order_, which this loop
  // walks. A team that others are in outlives its maker; after that only the host may destroy it.
  for (uint32_t g : group_order_) {
    if (groups_[g].maker != member) continue;
    bool used = false;
    for (const auto& [id, m] : members_) used = used || m.group == g;
    if (!used) empty.push_back(g);
  }
  for (uint32_t g : empty) removeGroup(g);
}

int32_t PlatNetStar::relay(uint32_t from, uint32_t to, const uint8_t* bytes, size_t size, bool guaranteed) {
  if (!isMember(from)) return DPERR_INVALIDPLAYER;
  if (size > PLAT_NET_MAX_MESSAGE) return DPERR_SENDTOOBIG;
  if (to != 0 && (!isMember(to) || to == from)) return DPERR_INVALIDPLAYER;
  // The bytes are copied into the event, so the caller may reuse its buffer once this returns.
  PlatNetEvent e{PlatNetEventType::DATA, from, 0, {}, std::vector<uint8_t>(bytes, bytes + size), guaranteed};
  if (to != 0)
    deliver_(to, e);
  else
    toAllBut(from, e);
  return DP_OK;
}

int32_t PlatNetStar::createGroup(uint32_t from, const std::string& name) {
  if (!isMember(from)) return DPERR_INVALIDPLAYER;
  if (!platNetNameValid(name)) return DPERR_INVALIDPARAMS;
  Member& maker = members_[from];
  // Both limits are needed: eight members with two teams each reach 16, but a team that outlived
  // its maker counts for the session and for no present member.
  if (maker.groups_made >= PLAT_NET_GROUPS_PER_MEMBER ||
      static_cast<int>(group_order_.size()) >= PLAT_NET_MAX_GROUPS)
    return DPERR_CANTCREATEGROUP;
  // Counts teams that still exist: removeGroup takes one off again, so destroying a team makes
  // room for another.
  ++maker.groups_made;
  const uint32_t id = freshId();
  groups_[id] = Group{name, from};
  group_order_.push_back(id);
  roster();
  // Excluding 0 excludes nobody. The maker learns the new id from this event, as the return value
  // is just a result code.
  toAllBut(0, PlatNetEvent{PlatNetEventType::GROUP_CREATED, 0, id, name, {}});
  return DP_OK;
}

int32_t PlatNetStar::destroyGroup(uint32_t from, uint32_t group) {
  if (!isMember(from)) return DPERR_INVALIDPLAYER;
  auto it = groups_.find(group);
  if (it == groups_.end()) return DPERR_INVALIDGROUP;
  // Only its maker or the host: any other member would dissolve every team.
  if (it->second.maker != from && from != host_) return DPERR_ACCESSDENIED;
  removeGroup(group);
  return DP_OK;
}

void PlatNetStar::removeGroup(uint32_t group) {
  auto it = groups_.find(group);
  if (it == groups_.end()) return;
  // The maker may have left already, as when leave calls this, so it is looked up, not assumed.
  auto maker = members_.find(it->second.maker);
  if (maker != members_.end()) --maker->second.groups_made;
  groups_.erase(it);
  group_order_.erase(std::find(group_order_.begin(), group_order_.end(), group));
  roster();
  // No DELETE_FROM_GROUP is sent for these members; GROUP_DESTROYED has to tell peers that the
  // team is empty. An id left here would later be announced to joiners as a team that no longer
  // exists.
  for (auto& [id, m] : members_)
    if (m.group == group) m.group = 0;
  toAllBut(0, PlatNetEvent{PlatNetEventType::GROUP_DESTROYED, 0, group, {}, {}});
}

int32_t PlatNetStar::addToGroup(uint32_t from, uint32_t group) {
  if (!isMember(from)) return DPERR_INVALIDPLAYER;
  if (!groups_.count(group)) return DPERR_INVALIDGROUP;
  Member& m = members_[from];
  // A member is in one team at a time, so moving from one to another sends the departure first and
  // then the arrival. Choosing the same team again sends just ADD_TO_GROUP.
  if (m.group && m.group != group)
    toAllBut(0, PlatNetEvent{PlatNetEventType::DELETE_FROM_GROUP, from, m.group, {}, {}});
  m.group = group;
  toAllBut(0, PlatNetEvent{PlatNetEventType::ADD_TO_GROUP, from, group, {}, {}});
  return DP_OK;
}

int32_t PlatNetStar::setData(uint32_t from, const std::vector<uint8_t>& data) {
  if (!isMember(from)) return DPERR_INVALIDPLAYER;
  if (data.size() > PLAT_NET_TEAM_DATA) return DPERR_INVALIDPARAMS;
  // Kept so that later joiners receive it with PLAYER_CREATED.
  members_[from].data = data;
  toAllBut(from, PlatNetEvent{PlatNetEventType::DATA_SET, 0, from, {}, data});
  return DP_OK;
}

// One peer of the in-memory hub.
class PlatNetMemoryPeer final : public PlatNetTransport {
 public:
  // The hub is not owned and must outlive the peer, whose destructor still uses it.
  PlatNetMemoryPeer(PlatNetMemoryHub* hub, uint32_t id) : hub_(hub), id_(id) {}
  ~PlatNetMemoryPeer() override {
    // Destroying the host's peer ends the session for everyone; any other peer just leaves. Once
    // the host is gone, the star is no longer told of departures.
    if (id_ == hub_->host_)
      hub_->killHost();
    else if (!hub_->host_gone_)
      hub_->star_->leave(id_);
    hub_->queues_.erase(id_);
  }
  uint32_t localId() const override { return id_; }
  uint32_t hostId() const override { return hub_->host_; }
  const PlatNetSessionDesc& session() const override { return hub_->desc(); }
  int32_t send(uint32_t to, const uint8_t* bytes, size_t size, bool guaranteed) override {
    if (hub_->host_gone_) return DPERR_SESSIONLOST;
    return hub_->star_->relay(id_, to, bytes, size, guaranteed);
  }
  bool poll(PlatNetEvent* out) override {
    // host_gone_ is not tested here, so events queued before the loss can still be taken.
    auto& q = hub_->queues_[id_];
    if (q.empty()) return false;
    *out = std::move(q.front());
    q.pop_front();
    return true;
  }
  int32_t createGroup(const std::string& name) override {
    return hub_->host_gone_ ? DPERR_SESSIONLOST : hub_->star_->createGroup(id_, name);
  }
  int32_t destroyGroup(uint32_t group) override {
    return hub_->host_gone_ ? DPERR_SESSIONLOST : hub_->star_->destroyGroup(id_, group);
  }
  int32_t addToGroup(uint32_t group) override {
    return hub_->host_gone_ ? DPERR_SESSIONLOST : hub_->star_->addToGroup(id_, group);
  }
  int32_t setPlayerData(const uint8_t* bytes, size_t size) override {
    if (hub_->host_gone_) return DPERR_SESSIONLOST;
    return hub_->star_->setData(id_, std::vector<uint8_t>(bytes, bytes + size));
  }

 private:
  PlatNetMemoryHub* hub_;
  uint32_t id_;
};

PlatNetMemoryHub::PlatNetMemoryHub(const std::string& session_name, int max_players) {
  PlatNetSessionDesc desc;
  desc.name = session_name.substr(0, PLAT_NET_NAME_MAX);
  desc.max_players = max_players;
  platNetRandom(desc.instance, sizeof desc.instance);
  // The callback only queues a copy, so a delivery never re-enters the star; the peer gets the
  // event when it polls.
  star_ = std::make_unique<PlatNetStar>(
      desc, [this](uint32_t member, const PlatNetEvent& e) { queues_[member].push_back(e); });
}

PlatNetMemoryHub::~PlatNetMemoryHub() = default;

const PlatNetSessionDesc& PlatNetMemoryHub::desc() { return star_->desc(); }

std::unique_ptr<PlatNetTransport> PlatNetMemoryHub::join(const std::string& name, const std::vector<uint8_t>& data) {
  if (host_gone_) return nullptr;
  const uint32_t id = star_->join(name, data);
  if (!id) return nullptr;
  // The star makes this same first member its host, so both ids agree. Its join had nobody to
  // announce and queued nothing, so HOST comes first.
  if (!host_) {
    host_ = id;
    queues_[id].push_back(PlatNetEvent{PlatNetEventType::HOST, 0, id, {}, {}});
  }
  return std::make_unique<PlatNetMemoryPeer>(this, id);
}

void PlatNetMemoryHub::inject(uint32_t member, const PlatNetEvent& e) { queues_[member].push_back(e); }

void PlatNetMemoryHub::killHost() {
  // A direct call followed by the end of the host's peer comes here twice; this test keeps it to
  // one SESSION_LOST per peer.
  if (host_gone_) return;
  host_gone_ = true;
  // Walking the queues reaches the other peers because each got one when its join announced the
  // host to it.
  for (auto& [id, q] : queues_)
    if (id != host_) q.push_back(PlatNetEvent{PlatNetEventType::SESSION_LOST, 0, 0, {}, {}});
}
