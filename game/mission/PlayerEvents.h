// The game events of the mission's animations; the vehicles' set-up hangs
// them on every animation that carries events.
#pragma once

struct Animation;

void OnPlayerAnimEvent(Animation* activation, void* user, int code);
