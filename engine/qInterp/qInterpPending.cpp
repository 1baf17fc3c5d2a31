// The engine keywords are not in this build yet: every keyword is unknown
// to the table.
#include "qInterp/CQInterp.h"

int CQInterp::RunEngineKeyword(const char*) {
  CountMiss();
  return 1;
}
