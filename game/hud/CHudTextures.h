// The cockpit displays: groups that draw their children into the image of
// a cockpit-model texture, and the list of them whose images are uploaded
// at the start of every frame.
#pragma once
#include <cstdint>

#include "qTwoD/CTwoDElement.h"

struct QImgTextureEntry;

// A group bound to a texture of the cockpit model. Deferred: its image is
// drawn when the group ticks and reaches the hardware texture only at the
// next Upload. Without a texture it draws nothing.
// TODO(#76): becomes the engine's offscreen group once it is built.
class CHudDisplayGroup : public CTwoDGroup {
 public:
  void Update(float dt) override;
  void Bind(QImgTextureEntry* entry) { texture = entry; }
  void SetDeferred(int flag) { deferred = flag; }
  // Uploads the image when it changed since the last upload.
  void Upload();

  QImgTextureEntry* texture = nullptr;  // not owned
  int32_t deferred = 0;
  int32_t changed = 0;
  int32_t draws = 0;
  int32_t uploads = 0;
};

class CHudTextures : public CTwoDElement {
 public:
  enum { kMaxGroups = 5 };
  // 1, or 0 with nothing changed when the list is full or group is null.
  int Add(CHudDisplayGroup* group);
  // Empties the list and shows the element.
  void Attach();
  void Clear();
  void UploadAll();

  CHudDisplayGroup* groups[kMaxGroups] = {};
  int32_t count = 0;
};
