// The sound module's calls that the scene graph's camera listener and sound
// nodes make, handed to it in its one table of calls up (the scene graph is
// below us); by qSndInit.
#include "qClass/kwClass.h"
#include "qSound/qSndInternal.h"
#include "qSound/qSound.h"

void _qSndInstallSceneOps() {
  static const KWSoundLibrary kOps = {qSndGetSpeedOfSound, qSndSetListener, qSndFind,   qSndPlay,       qSndPlay3D,
                                  qSndSet3D,           qSndStop,        qSndLockVoice, qSndUnlockVoice};
  kwSetSoundLibrary(&kOps);
}
