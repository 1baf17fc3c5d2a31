// The fixture module's own weapon shutdown, in place of the shell's default.
#include "app/qAppSeams.h"
#include "weapon_calls.h"

int qWepShutdown() {
  ++weapon_shutdown_calls;
  return 0;
}
