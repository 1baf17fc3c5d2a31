// The sound module's calls that the scene graph's camera listener and sound
// nodes make, handed to it in the scene graph's table (the scene graph is
// below us).
#include "qClass/kwClass.h"
#include "qSound/qSndInternal.h"
#include "qSound/qSound.h"

void _qSndInstallSceneOps() {
  static const KWSoundOps kOps = {qSndGetSpeedOfSound, qSndSetListener, qSndFind,   qSndPlay,       qSndPlay3D,
                                  qSndSet3D,           qSndStop,        qSndLockVoice, qSndUnlockVoice};
  kwSetSoundOps(&kOps);
}
