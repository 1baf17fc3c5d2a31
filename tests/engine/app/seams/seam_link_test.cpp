// A module's own step replaces the shell's default whatever the link order.
#include <gtest/gtest.h>

#include "app/CQGameApp.h"
#include "weapon_calls.h"

namespace {

class ShutdownOnlyApp : public CQGameApp {
 public:
  CQGameFrame* CreateMainFrame() override { return nullptr; }
};

TEST(ModuleSteps, TheEngineShutdownCallsTheModulesOwnStepThoughTheModuleLinksBeforeTheShell) {
  ShutdownOnlyApp app;
  app.CQGameApp::ShutdownEngine();
  EXPECT_EQ(weapon_shutdown_calls, 1);
}

}  // namespace
