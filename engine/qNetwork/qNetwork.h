// The network layer: sessions, players, sends and the receive loop.
#pragma once

// Once per pass of the main loop (max -1) and in the loading screen's
// progress step: dispatches up to `max` pending messages (no limit when
// max <= 0); the number handled, 0 at once without a session.
int qNetReceive(int max);
