// Stands in for the engine keyword table until it is linked: every keyword is
// unknown to it. The table's own definition replaces this one.
#include "qInterp/CQInterp.h"

__attribute__((weak)) int CQInterp::RunEngineKeyword(const char*) {
  CountMiss();
  return 1;
}
