// The texture table and the image libraries are not in this build yet: the
// module's start-up and shutdown succeed and do nothing.
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"

int qImgInit(const char*, int) { return 0; }
int qImgShutdown() { return 0; }

QImgImage* qImgTextureFrame(QImgTextureEntry* entry, int n) {
  if (!entry) return qImgGetDefaultImage();
  for (; n > 0 && entry->next; --n) entry = entry->next;
  return entry->image;
}
