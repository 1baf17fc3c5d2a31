// The cockpit-display groups and their upload list.
#include "game/hud/CHudTextures.h"

#include "qImage/qImgTexture.h"

void CHudDisplayGroup::Update(float dt) {
  if (!active || !texture) return;
  CTwoDGroup::Update(dt);
  ++draws;
  changed = 1;
}

void CHudDisplayGroup::Upload() {
  if (!changed || !texture) return;
  // On the software path the image is the texture itself: the upload only
  // settles the change.
  ++uploads;
  changed = 0;
}

int CHudTextures::Add(CHudDisplayGroup* group) {
  if (!group || count >= kMaxGroups) return 0;
  groups[count++] = group;
  return 1;
}

void CHudTextures::Attach() {
  Clear();
  Show(1);
}

void CHudTextures::Clear() {
  for (CHudDisplayGroup*& g : groups) g = nullptr;
  count = 0;
}

void CHudTextures::UploadAll() {
  for (int i = 0; i < count; ++i) groups[i]->Upload();
}
