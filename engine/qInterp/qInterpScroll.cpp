// The scrolling-texture registry and the callbacks that scroll models once
// per frame.
#include "qInterp/qInterpScroll.h"

#include <algorithm>

#include "qClass/kwClass.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qError/qError.h"
#include "qModel/kModDecal.h"
#include "qModel/kModel.h"

QScrollRegistry qInterpScrollRegistry = {};

namespace {

void unlist(Node* node) {
  QScrollRegistry& r = qInterpScrollRegistry;
  r.nodes.erase(std::remove(r.nodes.begin(), r.nodes.end(), node), r.nodes.end());
  r.node_count = static_cast<int32_t>(r.nodes.size());
}

// Told of every node record as it is released.
void forget(Node* node) {
  unlist(node);
  if (qInterpScrollRegistry.shared_node == node) qInterpScrollRegistry.shared_node = nullptr;
}

Model3D* modelOf(Node* node) {
  Model3D* model = nullptr;
  if (node) kwNodeGetGraphics(node, &model);
  return model;
}

void scroll(Node* node) {
  Model3D* model = modelOf(node);
  if (model && (model->flags & KMOD_SCROLL)) kModScrollTextures(model);
}

void switchOff(Model3D* model) {
  if (model) kModSetTextureScroll(model, 0, model->scroll_rate_1, model->scroll_rate_2);
}

// The shared node as it stands, or a new one: the scene may have deleted it
// (every mission teardown deletes all nodes) or given it another callback.
Node* sharedNode() {
  QScrollRegistry& r = qInterpScrollRegistry;
  Node* node = r.shared_node;
  if (node && kwNodeInUse(node) && node->action_callback == qInterpScrollAll) return node;
  r.shared_node = nullptr;
  node = kwObject3DNew();
  if (!node) return nullptr;
  if (kwNodeSetActionCallback(node, qInterpScrollAll) != KW_OK) {
    kwNodeDelete(node);
    return nullptr;
  }
  kwNodeSetDescription(node, "ScrollAlways");
  r.shared_node = node;
  return node;
}

}  // namespace

QScrollRegistry::~QScrollRegistry() { kwRemoveReleaseWatcher(forget); }

bool qInterpSetScroll(Node* node, float u_rate, float v_rate, int always) {
  Model3D* model = modelOf(node);
  if (!model) return false;
  if (always) {
    // Without word of releases a deleted node would stay listed.
    if (kwAddReleaseWatcher(forget) != 0) {
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Scroll registry: no room to watch node releases.");
      return false;
    }
    if (!sharedNode()) return false;
    QScrollRegistry& r = qInterpScrollRegistry;
    r.nodes.push_back(node);
    r.node_count = static_cast<int32_t>(r.nodes.size());
  } else if (kwNodeSetActionCallback(node, qInterpScrollNode) != KW_OK) {
    return false;
  }
  kModSetTextureScroll(model, 1, u_rate, v_rate);
  return true;
}

bool qInterpStopScroll(Node* node) {
  if (!node) return true;
  switchOff(modelOf(node));
  unlist(node);
  if (node->action_callback == qInterpScrollNode) kwNodeSetActionCallback(node, nullptr);
  return true;
}

void qInterpScrollNode(Node* node) { scroll(node); }

void qInterpScrollAll(Node*) {
  const std::vector<Node*>& nodes = qInterpScrollRegistry.nodes;
  for (size_t i = 0; i < nodes.size(); ++i) scroll(nodes[i]);
}

void qInterpScrollClear(int free) {
  QScrollRegistry& r = qInterpScrollRegistry;
  if (free) {
    r.nodes.clear();
    r.node_count = 0;
    return;
  }
  for (Node* node : r.nodes) switchOff(modelOf(node));
}
