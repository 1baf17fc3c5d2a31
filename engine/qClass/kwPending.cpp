// Object3D nodes are not in this build yet: their constructor, which the
// sound groups' node needs, making a node as the object's reset leaves it.
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qUtil/qUtlMemory.h"

Node* kwObject3DNew() {
  Node* node = kwNodeNew();
  if (!node) return nullptr;
  auto* obj = static_cast<Object3D*>(qUtlCalloc(1, sizeof(Object3D)));
  obj->opacity = 1.0f;
  obj->scale = {1, 1, 1};
  obj->matrix = Matrix34{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
  obj->object_flags = KW_OBJ_CHANGED | KW_OBJ_IDENTITY;
  node->class_type = KW_CLASS_OBJECT3D;
  node->class_data = obj;
  kwNodeMarkSubtreeStale(node);
  kwNodeQueueUpdate(node, 0);
  return node;
}
