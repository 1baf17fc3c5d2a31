// The vehicle list and its walk, destroying vehicles, copying a prototype and
// freeing everything: what a destroyed vehicle leaves behind (nothing), and
// what a copy takes from its type (the body, never the tail).
#include <gtest/gtest.h>

#include <vector>

#include "game/vehicles/VehicleTypes.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/Vehicle.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qUtil/qUtlList.h"
#include "qWeapon/qWeapon.h"

namespace {

// The tests share the program's global vehicle list, target references and node array, so each one
// starts with empty pools and ends with everything freed. spawn() makes both halves a live vehicle
// needs, its list entry and its reference, and the tests then check that DestroyVehicle,
// CopyVehicleType or FreeVehicles leave both in step. ids() reads the next links directly, so it
// can be called in the middle of a walk without moving the cursor that VehicleWalkFirst and
// VehicleWalkNext share.
class VehicleListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qListPoolInit(64);
    kwSetSaveEnable(0);
    kwSetNodeArraySize(64);
    // A fatal failure here keeps the test body from running, so no test goes on without a node
    // array.
    ASSERT_EQ(kwNodeArrayInit(), 0);
  }
  void TearDown() override {
    // This comes before the node array shuts down, because vehicles that own their nodes still
    // delete them here.
    FreeVehicles();
    // These three would otherwise carry a pointer to a freed vehicle into the next test.
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    kwNodeArrayShutdown();
  }

  // A vehicle at the end of the list, with its target reference.
  static CVehicle* spawn(int id) {
    // The list owns the vehicle from the append on. Tests release it through DestroyVehicle or
    // FreeVehicles, never with delete.
    auto* v = new CVehicle;
    v->id = id;
    VehicleListAppend(v);
    // Made on demand, since FreeVehicles leaves g_vehicle_refs null after each test.
    if (!g_vehicle_refs) g_vehicle_refs = qListNew();
    qListAppend(g_vehicle_refs, new TargetRef{TARGET_VEHICLE, v});
    return v;
  }

  static std::vector<int> ids() {
    std::vector<int> out;
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next) out.push_back(v->id);
    return out;
  }
};

// The cursor is already one ahead of the vehicle being visited. While 2 is handled the cursor
// stands on 3, so 2 can be destroyed inside the loop. The id is recorded first because v is gone
// after the call.
TEST_F(VehicleListTest, DestroyingTheVisitedVehicleLetsTheWalkGoOnWithTheNext) {
  spawn(1);
  CVehicle* second = spawn(2);
  spawn(3);
  std::vector<int> visited;
  for (CVehicle* v = VehicleWalkFirst(); v; v = VehicleWalkNext()) {
    visited.push_back(v->id);
    if (v == second) DestroyVehicle(v);
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ids(), (std::vector<int>{1, 3}));
  EXPECT_EQ(g_vehicle_list.count, 2);
  EXPECT_EQ(g_vehicle_list.last->id, 3);
  EXPECT_EQ(qListCount(g_vehicle_refs), 2);
}

// Here the vehicle destroyed is the one the cursor waits on, not the one just returned. Unless
// DestroyVehicle moves the cursor on to its next, the following step would read a freed vehicle.
TEST_F(VehicleListTest, DestroyingTheCursorsVehicleMovesTheCursorOn) {
  spawn(1);
  CVehicle* second = spawn(2);
  CVehicle* third = spawn(3);
  ASSERT_EQ(VehicleWalkFirst()->id, 1);  // the cursor now on the second
  DestroyVehicle(second);
  EXPECT_EQ(VehicleWalkNext(), third);
  EXPECT_EQ(VehicleWalkNext(), nullptr);
}

TEST_F(VehicleListTest, DestroyingTheOnlyVehicleLeavesTheListEmpty) {
  CVehicle* only = spawn(1);
  ASSERT_EQ(VehicleWalkFirst(), only);
  DestroyVehicle(only);
  EXPECT_EQ(g_vehicle_list.first, nullptr);
  EXPECT_EQ(g_vehicle_list.last, nullptr);
  EXPECT_EQ(g_vehicle_list.cursor, nullptr);
  EXPECT_EQ(g_vehicle_list.count, 0);
  EXPECT_EQ(VehicleWalkNext(), nullptr);
  // The list takes new vehicles as before.
  spawn(2);
  // An append to an empty list has to set both ends, which works only if the destroy above cleared
  // them.
  EXPECT_EQ(ids(), (std::vector<int>{2}));
  EXPECT_EQ(g_vehicle_list.first, g_vehicle_list.last);
}

TEST_F(VehicleListTest, DestroyingTheLastVehicleMakesItsPredecessorTheLast) {
  spawn(1);
  // Vehicle 2 is the last when it goes. If last still pointed at it, 3 would be linked behind a
  // freed vehicle and the walk from first would miss it.
  DestroyVehicle(spawn(2));
  spawn(3);
  EXPECT_EQ(ids(), (std::vector<int>{1, 3}));
  EXPECT_EQ(g_vehicle_list.last->id, 3);
}

TEST_F(VehicleListTest, NoReferenceIsLeftToADestroyedVehicle) {
  CVehicle* a = spawn(1);
  CVehicle* b = spawn(2);
  CVehicle* c = spawn(3);
  a->target = a->current_target = a->padlock_target = {TARGET_VEHICLE, b};
  c->target = {TARGET_VEHICLE, a};
  // These point at members inside b, not at b itself, so comparing them with the vehicle's own
  // address would not find them.
  a->lock_target_position = &b->target_point;
  a->lock_target_velocity = &b->velocity;
  c->lock_target_position = &b->position;
  c->locked_target = b;
  // A ring of three: a to b, b to c, c back to a. Taking b out must join a to c, and taking c out
  // afterwards must leave a pointing at itself.
  a->group_next = b;
  b->group_next = c;
  c->group_next = a;
  g_player_vehicle = g_current_vehicle = g_viewed_vehicle = g_wingman_vehicle = b;

  DestroyVehicle(b);

  EXPECT_EQ(a->target.object, nullptr);
  EXPECT_EQ(a->current_target.object, nullptr);
  EXPECT_EQ(a->padlock_target.object, nullptr);
  EXPECT_EQ(a->lock_target_position, nullptr);
  EXPECT_EQ(a->lock_target_velocity, nullptr);
  EXPECT_EQ(c->lock_target_position, nullptr);
  EXPECT_EQ(c->locked_target, nullptr);
  EXPECT_EQ(c->target.object, a);  // references to others stay
  EXPECT_EQ(a->group_next, c);     // the route ring closes over the gap
  EXPECT_EQ(c->group_next, a);
  EXPECT_EQ(g_player_vehicle, nullptr);
  EXPECT_EQ(g_current_vehicle, nullptr);
  EXPECT_EQ(g_viewed_vehicle, nullptr);
  EXPECT_EQ(g_wingman_vehicle, nullptr);
  // Three spawns made three references, and exactly the one for b is gone.
  ASSERT_EQ(qListCount(g_vehicle_refs), 2);
  for (int i = 0; i < 2; ++i) EXPECT_NE(static_cast<TargetRef*>(qListGetAt(g_vehicle_refs, i))->object, b);

  // Alone in its ring, a vehicle's ring ends at the one left.
  DestroyVehicle(c);
  EXPECT_EQ(a->group_next, a);
}

TEST_F(VehicleListTest, AVehicleThatOwnsItsNodeDeletesItAndOneThatDoesNotLeavesItInactive) {
  CVehicle* owner = spawn(1);
  owner->node = kwObject3DNew();
  owner->owns_node = true;
  CVehicle* borrower = spawn(2);
  Node* world_node = kwObject3DNew();
  // Set active first, so that the cleared flag at the end is known to come from DestroyVehicle.
  kwNodeSetActive(world_node, 1);
  borrower->node = world_node;
  const int before = kwNodeCountInUse();
  DestroyVehicle(owner);
  EXPECT_EQ(kwNodeCountInUse(), before - 1);
  DestroyVehicle(borrower);
  EXPECT_TRUE(kwNodeInUse(world_node));
  EXPECT_FALSE(world_node->flags & KW_ACTIVE);
}

// Stands in as a handler that can be registered; the test looks at whether it is still attached,
// not at what it returns.
int ignoreHit(void*, WeaponDef*, const WeaponHit*, float) { return 0; }

// The player's handler sits on healthy_node, a child of its node, while another vehicle's sits on
// the node itself, so DestroyVehicle has to pick the node by vehicle.
TEST_F(VehicleListTest, TheHitHandlerGoesFromThePlayersHealthyChildAndFromAnyOtherVehiclesNode) {
  CVehicle* player = spawn(1);
  player->node = kwObject3DNew();
  player->healthy_node = kwObject3DNew();
  kwNodeAddChild(player->node, player->healthy_node);
  g_player_vehicle = player;
  CVehicle* other = spawn(2);
  other->node = kwObject3DNew();
  ASSERT_EQ(qWepSetHitHandler(player, player->healthy_node, ignoreHit), 0);
  ASSERT_EQ(qWepSetHitHandler(other, other->node, ignoreHit), 0);
  // Kept apart from the vehicles, which are freed before the nodes are looked at. Neither vehicle
  // is marked as owning its node, so the nodes outlive them.
  Node* healthy = player->healthy_node;
  Node* other_node = other->node;
  DestroyVehicle(player);
  DestroyVehicle(other);
  EXPECT_EQ(healthy->damage_handler, nullptr);
  EXPECT_EQ(other_node->damage_handler, nullptr);
}

// The search climbs from the given node through its parents: flap, then wing, then the node of b.
// A node with no vehicle above it, or no node, gives null.
TEST_F(VehicleListTest, AVehicleIsFoundByItsNodeOrANodeBelowIt) {
  CVehicle* a = spawn(1);
  CVehicle* b = spawn(2);
  a->node = kwObject3DNew();
  b->node = kwObject3DNew();
  Node* wing = kwObject3DNew();
  Node* flap = kwObject3DNew();
  kwNodeAddChild(b->node, wing);
  kwNodeAddChild(wing, flap);
  EXPECT_EQ(FindVehicleByNode(a->node), a);
  EXPECT_EQ(FindVehicleByNode(flap), b);
  EXPECT_EQ(FindVehicleByNode(kwObject3DNew()), nullptr);
  EXPECT_EQ(FindVehicleByNode(nullptr), nullptr);
}

TEST_F(VehicleListTest, ACopyTakesTheBodyOfItsTypeButNotTheTail) {
  CVehicle* type = GetVehicleType(0);
  type->type_name = "fighter_a";
  type->node_name = "fighter_a";
  type->health = 60;
  type->destroyable_parts.push_back({"wing", nullptr, 5, nullptr, 0});
  type->guns.push_back({"gun_l", 0, 0.5f, -0.5f, 0.5f});
  type->sound_pitch_scale = 1;
  type->sound_volume_scale = 1;
  // A pointer into the type itself. A plain member copy would leave the new vehicle using the
  // type's slot, so it has to be turned into slot 7 of the copy.
  type->current_slot = &type->weapon_slots[7];
  type->group_next = nullptr;

  CVehicle* v = spawn(1);
  // Gives v a non-null next link, which shows that the copy leaves v's place in the list alone.
  CVehicle* after = spawn(2);
  CopyVehicleType(v, type);

  EXPECT_EQ(v->health, 60);
  EXPECT_EQ(v->id, 0);  // copied too: set-up numbers it afterwards
  EXPECT_EQ(v->current_slot, &v->weapon_slots[7]);
  EXPECT_FLOAT_EQ(v->sound_pitch_scale, 0.35f);
  EXPECT_FLOAT_EQ(v->sound_volume_scale, 0.3f);
  EXPECT_TRUE(v->type_name.empty());
  EXPECT_EQ(v->next, after);
  // The type's null is not taken over: the vehicle stays a ring of one, linked to itself.
  EXPECT_EQ(v->group_next, v);
  // The copy's strings and arrays are its own: the type goes, they stay.
  FreeVehicleTypes();
  EXPECT_EQ(v->node_name, "fighter_a");
  ASSERT_EQ(v->destroyable_parts.size(), 1u);
  EXPECT_EQ(v->destroyable_parts[0].part_name, "wing");
  ASSERT_EQ(v->guns.size(), 1u);
  EXPECT_EQ(v->guns[0].part_name, "gun_l");
}

TEST_F(VehicleListTest, TypesAreFoundByNameIgnoringCaseAndByIndex) {
  // Index 1 is asked for before index 0 while the table is still empty. Entries are made on
  // request, and the table holds two after both calls.
  GetVehicleType(1)->type_name = "Heli_A";
  GetVehicleType(0)->type_name = "pilotjet";
  EXPECT_EQ(g_vehicle_types.size(), 2u);
  EXPECT_EQ(FindVehicleType("HELI_a"), GetVehicleType(1));
  EXPECT_EQ(FindVehicleType("PilotJet"), GetVehicleType(0));
  // A prefix of "Heli_A" is no match; the whole name has to agree.
  EXPECT_EQ(FindVehicleType("heli"), nullptr);
  EXPECT_EQ(FindVehicleType(nullptr), nullptr);
  // A negative index gives null and, as the size below shows, adds no entry.
  EXPECT_EQ(GetVehicleType(-1), nullptr);
  EXPECT_EQ(g_vehicle_types.size(), 2u);
}

TEST_F(VehicleListTest, FreeingTheVehiclesThenTheTypesLeavesNothing) {
  CVehicle* type = GetVehicleType(0);
  type->type_name = "fighter_a";
  type->destroyable_parts.push_back({"wing", nullptr, 5, nullptr, 0});
  for (int i = 0; i < 3; ++i) {
    CVehicle* v = spawn(i);
    CopyVehicleType(v, type);
    v->node = kwObject3DNew();
    v->owns_node = true;
  }
  g_jammers = qListNew();
  g_jammer_refs = qListNew();
  // The reference has no object behind it, so freeing the list must not depend on one being there.
  qListAppend(g_jammer_refs, new TargetRef{TARGET_JAMMER, nullptr});
  g_wingman_vehicle = g_vehicle_list.first;
  FreeVehicles();
  EXPECT_EQ(g_vehicle_list.first, nullptr);
  EXPECT_EQ(g_vehicle_list.count, 0);
  EXPECT_TRUE(g_vehicle_types.empty());
  EXPECT_EQ(g_vehicle_refs, nullptr);
  EXPECT_EQ(g_jammer_refs, nullptr);
  EXPECT_EQ(g_jammers, nullptr);
  EXPECT_EQ(g_wingman_vehicle, nullptr);
  // Each of the three vehicles owned its node, so freeing them brings the count back to zero.
  EXPECT_EQ(kwNodeCountInUse(), 0);
}

}  // namespace
