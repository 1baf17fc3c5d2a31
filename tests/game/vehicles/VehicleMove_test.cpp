// The gun ray of the viewed vehicle over an empty world: it belongs to the
// selected gun, and a ray that meets nothing clears the last frame's hit.
#include <gtest/gtest.h>

#include "game/vehicles/CameraViews.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/World.h"
#include "qWeapon/qWeapon.h"

namespace vehicle_move_test {

TEST(GunRay, WithoutAHitTheLastHitGoesAndTheSelectedGunCastsItWhileAMissileIsSelected) {
  // A gun of 100 units a second that reaches 400.
  WeaponDef gun{};
  gun.velocity = 100;
  gun.range = 400;
  CVehicle jet;
  jet.state = VEHICLE_LIVE;
  jet.mode = MODE_JET;
  // The second gun selected; the current slot is a missile's, without one here.
  jet.current_gun = 1;
  jet.loadout[1] = 2;
  jet.current_slot_index = 7;
  jet.weapon_slots[2].weapon = &gun;
  jet.matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 100, 0}};
  jet.position = jet.matrix.t;
  g_viewed_vehicle = &jet;
  for (int view : {VIEW_CHASE, VIEW_HIGH}) {
    SetViewType(view);
    g_aim_hit = 1;  // the last frame's hit
    g_aim_point = {1, 2, 3};
    UpdateGunAimPoint();
    EXPECT_EQ(g_aim_hit, 0) << "view " << view;
    Vec3 at;
    EXPECT_FALSE(GunAimPoint(&at));
  }
  // Without a weapon on the gun's slot no ray is cast: the last hit stays.
  jet.weapon_slots[2].weapon = nullptr;
  g_aim_hit = 1;
  UpdateGunAimPoint();
  EXPECT_EQ(g_aim_hit, 1);
  g_aim_hit = 0;
  g_viewed_vehicle = nullptr;
  g_view = ViewState{};
}

}  // namespace vehicle_move_test
