// Files: reader paths, deleting files and the animation file.
#include "platform/plat_file.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffect.h"
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"
#include "qReader/qRdr.h"

// Passes script arguments straight on to the animation, platform and reader code, one call per
// keyword; the debug-frame keyword takes none. The handlers keep no state of their own.
void qInterpKwAnimSetQBDFile(CQInterp& in, const char*) {
  qEffAnimSetFile(in.NextArg());
}

void qInterpKwAnimSetDebugFrame(CQInterp&, const char*) {
  qEffAnimSetDebugFrame();
}

void qInterpKwDeleteFile(CQInterp& in, const char*) {
  platRemove(in.NextArg());
}

void qInterpKwRdrAddPath(CQInterp& in, const char*) {
  qRdrAddPath(in.NextArg());
}

void qInterpKwRdrSetPath(CQInterp& in, const char*) {
  qRdrSetPath(in.NextArg());
}
