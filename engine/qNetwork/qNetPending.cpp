// The network layer is not in this build yet: there is never a session, so
// the receive handles nothing.
#include "qNetwork/qNetwork.h"

int qNetReceive(int) { return 0; }
