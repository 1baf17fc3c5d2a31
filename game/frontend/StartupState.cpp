// The start-up state's one picture and the front end's screens.
#include "game/frontend/StartupState.h"

#include "game/frontend/Frontend.h"
#include "game/frontend/FrontendScreens.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qRender/qRender.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlPath.h"
#include "qVideo/qVideo.h"

int CStartupState::Enter() {
  qUtlPathListAdd(nullptr, "qbd");
  qImgAddPath("..\\data\\common\\images\\dialog\\shared");
  background = qImgFind("vantir2");
  if (qVidLockBack() == 0) {
    const ViewRect* w = GetWindow();
    const QVidRect r = {w->left, w->top, w->right, w->bottom};
    // The back buffer's own pitch: the render buffer's differs in the
    // doubled modes and would shear the picture.
    qRndrSetTarget(qVidGetBackPixels(), &r, w->depth, qVidGetBackPitch());
    if (background) qRndrBlit(background, 0, 0, 0, nullptr);
    qVidUnlockBack();
  }
  qVidPresent(nullptr, nullptr, 1, 1);
  background = qImgRelease(background);
  const char* line = QLocMessage(16408);
  HudDebugLine(2, 1, line ? line : "");
  CreateFrontEndScreens();
  painting = 0;
  return 1;
}

int CStartupState::Tick() {
  GoToInstantAction(1);
  return 0;
}
