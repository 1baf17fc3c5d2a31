// The cockpit displays: groups that draw their children into the image of
// a cockpit-model texture, and the list of them whose images are uploaded
// at the start of every frame.
#pragma once
#include <cstdint>
#include <vector>

#include "qTwoD/CTwoDElement.h"
#include "qTwoD/CTwoDOffscreenGroup.h"

struct QImgTextureEntry;

// A group bound to a texture of the cockpit model: its children draw into
// the texture's image (on the 3D hardware path into the texture's own
// pixels), each time over the display's face as the texture first held it,
// so that nothing of an earlier frame (a page switched away) stays.
// Deferred: the drawing reaches the hardware texture only at the next
// Upload. Without a texture it draws nothing.
class CHudDisplayGroup : public CTwoDOffscreenGroup {
 public:
  void Update(float dt) override;
  // A new texture takes its face anew at its first draw; binding the same
  // one again keeps it.
  void Bind(QImgTextureEntry* entry);
  void SetDeferred(int flag) { deferred = flag; }
  // Uploads the image when it changed since the last upload.
  void Upload();

  int32_t deferred = 0;
  int32_t changed = 0;
  int32_t draws = 0;
  int32_t uploads = 0;
  std::vector<uint16_t> face;  // rows packed, face_width pixels each
  int32_t face_width = 0, face_height = 0;

 private:
  // The face kept at the first draw, put back at every later one.
  void RestoreFace();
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
