// The module's start-up and shutdown.
#include "qEffect/qEffect.h"

#include "qEffect/qEffAnimInternal.h"

int qEffInit() {
  qEffAnimResetState();
  return 0;
}

int qEffShutdown() {
  qEffAnimResetState();
  qEffFreeEffects();
  return 0;
}
