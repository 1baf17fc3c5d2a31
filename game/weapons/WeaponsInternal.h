// What the weapon layer's files share.
#pragma once
#include "game/weapons/Weapons.h"

extern Node* g_weapon_world;  // the mission's world, for sight and path tests
extern Node* g_bam_healthy;   // the ground target offered to the target list
extern Node* g_rack_models[2];  // the store models of stations 3 and 4

// The statistics' weapon class: 0 shells (cannons), 2 bombs (glide bombs),
// 1 missiles (everything else).
int WeaponClassOf(const WeaponDef* weapon);
void CountShot(const WeaponDef* weapon);
void CountHit(const WeaponDef* weapon);

// The nearest hit of the segment, the nodes given left out of the test;
// false when nothing lies on it.
bool SegmentHit(const Vec3& from, const Vec3& to, Node* skip_a, Node* skip_b, Vec3* point);

// The rounds on both pylons of a loadout station (2-6).
int StationRounds(const CVehicle* vehicle, int station);
void DeleteStoreNode(Pylon* pylon, int index);
// A fuel tank leaving or used up: its 1479 off the external fuel and the fuel.
void DropFuelTank(CVehicle* vehicle);
