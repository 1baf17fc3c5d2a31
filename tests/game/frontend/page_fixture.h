// Front-end pages under test: the demo's screen file and dialog images at
// VMode 5, and an application whose state requests are only recorded.
#pragma once
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/shell/CQGameApp.h"
#include "engine/qTwoD/screen_fixture.h"
#include "game/frontend/FrontendScreens.h"
#include "game/settings/Settings.h"
#include "qRender/qRender.h"
#include "state_requests.h"

class PageTestApp : public CQGameApp {
 public:
  CQGameFrame* CreateMainFrame() override { return nullptr; }
};

class PageTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ASSERT_TRUE(openDemoScreens());
    // As the program does once the screen is its target: the line and pixel
    // routines are chosen only for a 16-bit target.
    qRndrSelectSpans();
    SetVideoMode(5);
    g_frontend = FrontendLinks();
    g_frontend.app = &app;
  }
  void TearDown() override {
    g_frontend = FrontendLinks();
    ScreenFixture::TearDown();
  }
  // The requests queued, as kind and target, and then forgotten.
  std::vector<std::pair<int, CQGameState*>> taken() { return TakeStateRequests(app); }

  PageTestApp app;
};
