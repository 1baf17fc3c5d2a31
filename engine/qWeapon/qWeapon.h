// The weapon module: weapon definitions, projectiles, impacts and hits.
#pragma once

// Among the engine module initialisers: resets the module (and registers its
// save handler when saving is on); always 0.
int qWepInit();
// In the engine shutdown; 0.
int qWepShutdown();
