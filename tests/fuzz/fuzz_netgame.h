// The network game harness's input: one byte whose low bit makes the game
// the session's host (0) or a client (1), then records in the network
// harness's format (fuzz_net.h), each a message to the game's peer. The
// stamped pick names the sending peer (0 the host, 1 and 2 the others,
// the game's own one among them). FUZZ_NET_FIX_ENTRIES writes a peer's id,
// picked by the byte there, where a kind names players: a kill's killer, a
// score table's entries, a state's target.
#pragma once
#include "fuzz_net.h"
