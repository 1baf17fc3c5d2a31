// The module's start-up and shutdown.
#include "qEffect/qEffect.h"

#include <ctime>

#include "qEffect/qEffActivationInternal.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffAnimRun.h"
#include "qUtil/qUtlRandom.h"
#include "qWeapon/qWeapon.h"

int qEffInit() {
  qEffAnimResetState();
  qEffFreeEffects();
  qEffClearActivations();
  // Tests that need a known table seed the generator and fill it again.
  qUtlSRand(static_cast<uint32_t>(std::time(nullptr)));
  qEffAnimFillRandom();
  if (qEffGetSaveEnabled()) qEffRegisterSaveChunks();
  // What the weapons play at launches and impacts.
  qWepSetEffectLibrary({qEffAnimFind, qEffAnimActivateAt, qEffAnimActivateRelative, qEffAnimActivateTargeted,
                        qEffAnimStop, qEffFindEffect, qEffSpawnEffect});
  return 0;
}

int qEffShutdown() {
  qEffAnimResetState();
  qEffFreeEffects();
  qEffClearActivations();
  return 0;
}
