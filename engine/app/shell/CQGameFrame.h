// The engine's main frame window: opens the logs, shows the splash bitmap
// until the engine runs, and forwards activation and MCI notifications to
// the application, its current state and the input layer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_app.h"

class CQGameApp;

// A bitmap in the screen's 16-bit format (RGB565), rows top to bottom.
struct QAppBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> pixels;
  bool empty() const { return pixels.empty(); }
};

// Reads an uncompressed 24-bit BMP file; an empty bitmap when the file is
// missing or not such a BMP.
QAppBitmap qAppLoadBitmap(const char* path);

// Where the frame finds its bitmap resource "GAMEBMP".
inline constexpr const char* kQAppSplashPath = "resources\\GAMEBMP.bmp";

class CQGameFrame : public PlatFrameWnd {
 public:
  // Opens the logs NAME.err and NAME.out (none for a null name) and resets
  // the video state. The game's frame passes "kelvo".
  explicit CQGameFrame(const char* name = "kelvo");
  // Closes the logs.
  ~CQGameFrame() override;

  // The window title; the game's frame gives the product's.
  virtual std::string GetTitle() const { return "Kelvo - Quellmarch"; }

  int OnCreate() override;
  void OnDestroy() override;
  void OnPaint() override;
  void OnSize(int width, int height) override;
  void OnMove(int x, int y) override;
  void OnActivate(int code, PlatFrameWnd* other, int minimized) override;
  int64_t OnMciNotify(int64_t wparam, int64_t lparam) override;

  CQGameApp* app = nullptr;  // set by the application right after creating the frame
  QAppBitmap splash;
};
