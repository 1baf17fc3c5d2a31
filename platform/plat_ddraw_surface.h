// Inside the platform layer only: the surface record and the lock that our
// DirectDraw and our CPU 3D device share, since the device draws straight
// into surface memory.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/plat_ddraw.h"

struct PlatDDSurface {
  PlatDDraw* dd = nullptr;
  uint32_t flags = 0;
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes
  std::vector<uint16_t> memory;  // sized once: the address never moves
  PlatDDPlacement placement = PlatDDPlacement::System;
  PlatDDPixelFormat format;
  uint16_t color_key = 0;
  bool lost = false;
  bool locked = false;
  int page_locks = 0;
  PlatDDSurface* back = nullptr;  // attached back surface of a flip primary
  bool attached = false;          // this is a flip chain's back surface
  PlatWindow* window = nullptr;
  PlatDDSurface* zbuffer = nullptr;   // depth surface attached to this render target
  PlatDDSurface* z_owner = nullptr;   // of a depth surface: the target it is attached to
  // Counts the ways the pixels may have changed (unlock, blit or fill into
  // it, restore, texture load, a handed-out pointer), so the 3D device knows
  // when its decoded texels of a texture are stale.
  mutable uint64_t version = 0;
  std::vector<uint32_t> texels;  // the 3D device's decoded copy: R, G, B, A bytes from the low end
  uint64_t texels_version = ~0ull;
  // The pixels the texels were decoded from, row after row without the
  // pitch's padding: a texture loaded again (the HUD's displays, every
  // frame) decodes only the rows that changed.
  std::vector<uint16_t> texels_source;
  // Of a primary: its version when the window last showed it, and the
  // window's shown generation then.
  uint64_t shown_version = ~0ull;
  unsigned shown_generation = 0;
};

// The one lock of our DirectDraw and 3D device (recursive: calls nest).
std::recursive_mutex& platDDMutex();
// Counts a call of `op` and hands out an injected failure when one is due
// (a lost-surface fault also marks `surface` lost). Call under the lock.
int32_t platDDEnter(PlatDDOp op, PlatDDSurface* surface = nullptr);
// The 3D device of dd's adapter with that GUID (null: the first); false when
// the object or the device does not exist.
bool platDDFindD3DDevice(const PlatDDraw* dd, const uint8_t* guid, PlatD3DDeviceInfo* out);
