// Deep copies by class, and the walks over subtrees.
#include "qClass/kwCopy.h"

#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "qClass/kwCamera.h"
#include "qClass/kwClass.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLOD.h"
#include "qClass/kwObject3D.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"

namespace {

// Copies node subtrees by class and runs searches, deletions and model changes over them. A tree
// copy puts its options in g_copy and calls kwNodeCopyByClass, which picks the copier of the
// class; that one makes a node, takes over the common settings and its own fields, then copies the
// children through kwNodeCopyByClass again. The options travel in g_copy rather than as arguments,
// and kwNodeCopyGraphics reads them at each node. A copier that fails midway deletes what it
// built. The walks keep a set of nodes already seen, since a node can have several parents.
struct KWCopyOptions {
  int copy_models = 1;
  int copy_materials = 0;
  int animated_only = 0;
};
// Outside a tree copy this holds the defaults, which a direct call of kwNodeCopyByClass or of a
// class copier then uses.
KWCopyOptions g_copy;

// The low 32 bits of an address, for the reports' "%x".
unsigned lowBits(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// A copy that is refused takes back what it made: its nodes would otherwise
// stay in the pool, parentless, with their callbacks running every frame.
Node* discard(Node* copy) {
  // The copy has no parent yet, as kwNodeDeleteTree requires. Children linked so far go with it,
  // except a node shared as itself, which the source still holds.
  kwNodeDeleteTree(copy);
  return nullptr;
}

// kwNodeCopyBase reports the setting that failed; this adds that the base copy of the node is
// given up.
bool copyBase(Node* src, Node* dst) {
  if (kwNodeCopyBase(src, dst) == KW_OK) return true;
  qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "ERROR copying node base data.\n  Source Node: (address =%x) (desc = %s)",
             lowBits(src), src->desc);
  return false;
}

// Each child copied and linked in order. A child that cannot be copied
// refuses the whole copy when all_or_nothing; a failed link always does.
bool copyChildren(Node* src, Node* dst, int (*link)(Node*, Node*), bool all_or_nothing) {
  // The list is taken beforehand, so the loop does not depend on the source's child array while
  // nodes are made and linked.
  std::vector<Node*> children(src->children, src->children + src->child_count);
  for (Node* child : children) {
    Node* copy = kwNodeCopyByClass(child);
    if (!copy) {
      if (all_or_nothing) return false;
      continue;
    }
    if (link(dst, copy) != KW_OK) {
      // A child marked KW_COPY_AS_SELF comes back as itself and still belongs to the source, so
      // only a real copy is deleted.
      if (copy != child) kwNodeDeleteTree(copy);
      return false;
    }
  }
  return true;
}

int flagOn(const Node* node, uint32_t bit) { return (node->flags & bit) ? 1 : 0; }

// Runs f on the node and its subtree, children from the last to the first,
// each node once however many of its parents are in the subtree (the paths
// through a graph of shared nodes multiply with its depth); true as soon as
// f asks to stop. A child f unlinked is not visited.
template <typename F>
bool walkOnce(Node* node, F& f, std::unordered_set<Node*>* seen) {
  if (!seen->insert(node).second) return false;
  if (f(node)) return true;
  // The count is read again at each step because f may unlink children: with 3 children, if the
  // visit of index 2 leaves only one, index 1 is skipped and the walk goes on at 0.
  for (int i = node->child_count - 1; i >= 0; --i)
    if (i < node->child_count && walkOnce(node->children[i], f, seen)) return true;
  return false;
}

template <typename F>
bool walk(Node* node, F&& f) {
  std::unordered_set<Node*> seen;
  return walkOnce(node, f, &seen);
}

// f runs once per node, not once per model: a model shared by two nodes of the subtree gets it
// twice, so f must bear repetition.
template <typename F>
void eachModel(Node* node, F&& f) {
  walk(node, [&](Node* n) {
    if (n->graphics_data) f(n->graphics_data);
    return false;
  });
}

// With prefix, "arm" matches "arm_left" as well as "arm"; without it, only "arm". Case counts in
// both.
bool nameMatches(const Node* node, const char* name, size_t length, bool prefix) {
  return prefix ? std::strncmp(node->desc, name, length) == 0 : std::strcmp(node->desc, name) == 0;
}

// The state of one search, handed down the recursion. second is set only when unique is asked for
// and another node matches after found.
struct KWFind {
  const char* name = nullptr;
  size_t length = 0;
  bool prefix = false;
  bool unique = false;
  Node* found = nullptr;
  bool second = false;
  std::unordered_set<Node*> seen;  // a node met again through another parent is searched once
};

// Children from the last to the first, each compared before its subtree.
bool findBelow(Node* node, KWFind* find) {
  // True ends the whole search, at the first match or, with unique, at the second.
  for (int i = node->child_count - 1; i >= 0; --i) {
    Node* child = node->children[i];
    if (!find->seen.insert(child).second) continue;
    if (nameMatches(child, find->name, find->length, find->prefix)) {
      if (find->found) {
        find->second = true;
        return true;
      }
      find->found = child;
      // With unique the search goes on past the first match, into that node's own subtree too.
      if (!find->unique) return true;
    }
    if (findBelow(child, find)) return true;
  }
  return false;
}

}  // namespace

// animated_only is taken from the options in force: 0, unless this is called from within a running
// copy that set it.
Node* kwNodeCopyTree(Node* node, int copy_models, int copy_materials) {
  return kwNodeCopyTreeEx(node, copy_models, copy_materials, g_copy.animated_only);
}

Node* kwNodeCopyTreeEx(Node* node, int copy_models, int copy_materials, int animated_only) {
  if (!node) {
    kwReportNullNode(__FILE__, __LINE__);
    return nullptr;
  }
  // Saved and put back so that a copy started within another one leaves the outer copy's options
  // as they were.
  const KWCopyOptions saved = g_copy;
  g_copy = {copy_models, copy_materials, animated_only};
  Node* copy = kwNodeCopyByClass(node);
  g_copy = saved;
  return copy;
}

Node* kwNodeCopyByClass(Node* node) {
  if (!node) {
    kwReportNullNode(__FILE__, __LINE__);
    return nullptr;
  }
  // Tested before the class, so a marked light or sound node is accepted although its class cannot
  // be copied. The result is then no new node, and a caller must not delete it as one.
  if (node->flags & KW_COPY_AS_SELF) return node;
  const char* refusal = nullptr;
  int report_class = QERR_INTERNAL;
  switch (node->class_type) {
    case KW_CLASS_CAMERA: return kwCameraCopy(node);
    case KW_CLASS_OBJECT3D: return kwObject3DCopy(node);
    case KW_CLASS_LOD: return kwLODCopy(node);
    case KW_CLASS_WORLD:
      refusal = "ERROR cannot copy world class nodes.";
      report_class = QERR_DEFAULTED;
      break;
    case KW_CLASS_SEQ: refusal = "ERROR copying sequence node; Function not implemented yet."; break;
    case KW_CLASS_ANIMATE: refusal = "ERROR copying animate node; Function not implemented yet."; break;
    case KW_CLASS_LIGHT: refusal = "Can't copy light node; Function not yet implemented"; break;
    case KW_CLASS_SOUND: refusal = "Can't copy sound node; Function not yet implemented"; break;
    case KW_CLASS_SWITCH: refusal = "ERROR copying switch node; Function not implemented yet."; break;
    default:
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "ERROR Unrecognized node in copying process: %s", node->desc);
      return nullptr;
  }
  qErrReport(report_class, __FILE__, __LINE__, "%s", refusal);
  return nullptr;
}

int kwNodeCopyBase(Node* src, Node* dst) {
  if (!src || !dst) return kwReportNullNode(__FILE__, __LINE__);
  int result = KW_OK;
  // Reports a failing call and keeps its code in result. Returning false ends the && chain, so no
  // setter after the first failure runs. Each report text must take an address (%x) and then a
  // name (%s).
  auto step = [&](int r, const char* report) {
    if (r == KW_OK) return true;
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, report, lowBits(src), src->desc);
    result = r;
    return false;
  };
  const bool ok =
      step(kwNodeSetDescription(dst, src->desc),
           "ERROR copying node while setting description field.  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetActive(dst, flagOn(src, KW_ACTIVE)),
           "ERROR copying node while setting active field.  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetAltitudeSurface(dst, flagOn(src, KW_ALTITUDE_SURFACE)),
           "ERROR copying node while setting altitude surface field.  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetIntersectSurface(dst, flagOn(src, KW_INTERSECT_SURFACE)),
           "ERROR copying node while setting intersection field.  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetIntersectBBox(dst, flagOn(src, KW_INTERSECT_BBOX)),
           "ERROR copying node while setting intersect bbox field.  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetProximity(dst, flagOn(src, KW_PROXIMITY)),
           "ERROR copying node while setting proximity flag  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetLandmark(dst, flagOn(src, KW_LANDMARK)),
           "ERROR copying node while setting landmark flag  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetCanModify(dst, flagOn(src, KW_CAN_MODIFY)),
           "ERROR copying node while setting can_modify flag  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetClipTo(dst, flagOn(src, KW_CLIP_TO)),
           "ERROR copying node while setting clip_to flag  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetDIZoneCheck(dst, flagOn(src, KW_DI_ZONE_CHECK)),
           "ERROR copying node while setting DI zone check flag  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetOverwrite(dst, flagOn(src, KW_OVERWRITE)),
           "ERROR copying node while setting overwrite flag  Source Node: (address =%x) (desc = %s)");
  if (!ok) return result;
  // Or'ed in, so bits the copy already has stay set. A flag neither set above nor part of
  // KW_GAME_BITS is not taken over.
  dst->flags |= src->flags & KW_GAME_BITS;
  dst->draw_flags = src->draw_flags;
  if (!step(kwNodeCopyGraphics(src, dst),
            "ERROR copying node graphics data.  Source Node: (address =%x) (desc = %s)"))
    return result;
  // Another module's record: the copy starts without one.
  if (src->environment_data)
    qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "Source node (%s) has environment data.  Ignoring.", src->desc);
  // The value of the chain is dropped, as step has already put a failure into result.
  step(kwNodeSetActionPriority(dst, src->action_priority),
       "ERROR copying node while setting action callback priority field.  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetActionCallback(dst, src->action_callback),
           "ERROR copying node while setting action callback field  Source Node: (address =%x) (desc = %s)") &&
      step(kwNodeSetZone(dst, src->zone_id),
           "ERROR copying node while setting zone ID.  Source Node: (address =%x) (desc = %s)");
  return result;
}

int kwNodeCopyGraphics(Node* src, Node* dst) {
  if (!src || !dst) return kwReportNullNode(__FILE__, __LINE__);
  Model3D* model = src->graphics_data;
  if (!model) return KW_OK;
  const KWModelLibrary* lib = kwGetModelLibrary();
  // Without the library's is_animated nothing counts as animated, so animated_only then shares
  // every model.
  const bool animated = lib->is_animated && lib->is_animated(model);
  // With copy_models 1 and animated_only 1, a model that is not animated fails the last test, and
  // the copy gets the source's own model.
  if (g_copy.copy_models && lib->clone && (!g_copy.animated_only || animated)) {
    Model3D* clone = lib->clone(model, g_copy.copy_materials, g_copy.animated_only);
    if (!clone) return KW_REFUSED;
    return kwNodeSetGraphics(dst, clone);
  }
  return kwNodeSetGraphics(dst, model);
}

Node* kwCameraCopy(Node* src) {
  int r;
  auto* from = static_cast<Camera*>(kwNodeClassRecord(src, KW_CLASS_CAMERA, &r, __FILE__, __LINE__));
  if (!from) return nullptr;
  Node* dst = kwCameraNew();
  if (!dst) return nullptr;
  if (!copyBase(src, dst)) return discard(dst);
  auto* to = static_cast<Camera*>(dst->class_data);
  // The copy refers to the same world and window as the source; neither is copied.
  to->world = from->world;
  to->window = from->window;
  float x, y, z;
  kwCameraGetTranslate(src, &x, &y, &z);
  kwCameraSetTranslate(dst, x, y, z);
  kwCameraSetRotate(dst, from->rotate.x, from->rotate.y, from->rotate.z);
  kwCameraSetNearFarClip(dst, from->near_clip, from->far_clip);
  kwCameraSetLODMultiplier(dst, from->lod_multiplier);
  // The source's view as it is now, at the copy's zoom of 1.
  kwCameraSetFOV(dst, from->fov[0], from->fov[1]);
  if (!copyChildren(src, dst, kwCameraAddChild, true)) return discard(dst);
  return dst;
}

Node* kwObject3DCopy(Node* src) {
  int r;
  auto* from = static_cast<Object3D*>(kwNodeClassRecord(src, KW_CLASS_OBJECT3D, &r, __FILE__, __LINE__));
  if (!from) return nullptr;
  Node* dst = kwObject3DNew();
  if (!dst) return nullptr;
  if (!copyBase(src, dst)) return discard(dst);
  kwObject3DSetOpacity(dst, from->opacity);
  // Set after the value, so the copy ends with the source's switch whatever the value's setter
  // does to it.
  kwObject3DSetOpacityIsSet(dst, (from->object_flags & KW_OBJ_OPACITY_ON) ? 1 : 0);
  // An identity source needs no call: the new node keeps the transform it was made with. A matrix
  // flagged as given is taken whole; otherwise the transform is built again from its parts, the
  // translation read from the matrix, the angles and scales from their own fields.
  if (!(from->object_flags & KW_OBJ_IDENTITY)) {
    if (from->object_flags & KW_OBJ_MATRIX_GIVEN) {
      kwObject3DSetMatrix(dst, &from->matrix);
    } else {
      kwObject3DTranslate(dst, from->matrix.t.x, from->matrix.t.y, from->matrix.t.z);
      kwObject3DRotate(dst, from->rotate.x, from->rotate.y, from->rotate.z);
      kwObject3DScale(dst, from->scale.x, from->scale.y, from->scale.z);
    }
  }
  // An object with a light and another object below it gives a copy with only the object, after a
  // report for the light. A failed link still refuses the whole copy.
  if (!copyChildren(src, dst, kwObject3DAddChild, false)) return discard(dst);
  return dst;
}

Node* kwLODCopy(Node* src) {
  int r;
  auto* from = static_cast<LOD*>(kwNodeClassRecord(src, KW_CLASS_LOD, &r, __FILE__, __LINE__));
  if (!from) return nullptr;
  Node* dst = kwLODNew();
  if (!dst) return nullptr;
  if (!copyBase(src, dst)) return discard(dst);
  auto* to = static_cast<LOD*>(dst->class_data);
  kwLODSetMode(dst, from->lod_mode);
  // The ranges are taken as stored, squares included, so no root and squaring can round them. Only
  // the start of the model fade goes that way below: a stored 2500 is passed as about 50.
  to->near_sq = from->near_sq;
  to->far_range = from->far_range;
  to->far_sq = from->far_sq;
  to->scale_fade_len = from->scale_fade_len;
  to->scale_fade_on = from->scale_fade_on;
  to->end_scale = from->end_scale;
  to->near_fade_len = from->near_fade_len;
  to->near_fade_on = from->near_fade_on;
  to->far_fade_len = from->far_fade_len;
  to->far_fade_on = from->far_fade_on;
  to->uniform_scale = from->uniform_scale;
  // The setter squares the start again.
  kwLODSetModelFade(dst, from->model_fade_on, qMthFastSqrt(from->model_fade_start_sq));
  if (!copyChildren(src, dst, kwLODAddChild, true)) return discard(dst);
  return dst;
}

// A failure partway leaves the tree partly deleted: children already unlinked are not put back,
// and the node itself stays in the pool.
int kwNodeDeleteTree(Node* node) {
  if (!node) {
    kwReportNullNode(__FILE__, __LINE__);
    return KW_REFUSED;
  }
  if (node->parent_count) return KW_REFUSED;
  while (node->child_count) {
    // Each unlink must shorten the list; without this check the loop would take the same first
    // child for ever.
    const int before = node->child_count;
    Node* child = node->children[0];
    if (int r = kwNodeDeleteChild(node, child)) return r;
    if (node->child_count >= before) return KW_REFUSED;  // a class that answered 0 but kept the link
    // A child under two parents goes from 2 to 1 and is kept. If the second parent is also in this
    // tree, the child is deleted when that parent's turn comes.
    if (!child->parent_count)
      if (int r = kwNodeDeleteTree(child)) return r;
  }
  // The model is dropped while the record still holds it. If that fails, the node is not freed.
  if (int r = kwNodeDropModel(node)) return r;
  return kwNodeFree(node);
}

Node* kwNodeFindSubNode(Node* node, const char* name) {
  if (!node || !name) return nullptr;
  Node* found = nullptr;
  // Stops at the first match, so further nodes of the same name go unnoticed; kwNodeFindSubNodeEx
  // with unique tells them apart.
  walk(node, [&](Node* n) {
    if (std::strcmp(n->desc, name) == 0) found = n;
    return found != nullptr;
  });
  return found;
}

Node* kwNodeFindSubNodeEx(Node* node, const char* name, int prefix, int unique) {
  if (!node || !name) return nullptr;
  KWFind find;
  find.name = name;
  find.length = std::strlen(name);
  find.prefix = prefix != 0;
  find.unique = unique != 0;
  findBelow(node, &find);
  // With unique, two nodes named "wheel" give null, the same answer as no match at all; without
  // it, the one met first is returned.
  return find.second ? nullptr : find.found;
}

// Only an answer of exactly 1 stops the walk; 2 or -1 lets it go on. A node shared by several
// parents gets fn once.
int kwNodeForEachInTree(Node* node, int (*fn)(Node*)) {
  if (!node || !fn) return 0;
  return walk(node, [&](Node* n) { return fn(n) == 1; }) ? 1 : 0;
}

int kwNodeHasFacadeModel(Node* node) {
  const KWModelLibrary* lib = kwGetModelLibrary();
  // Each test guards the next, so a null node, a node without a model or a library without
  // is_facade gives 0, and a non-zero answer becomes 1.
  return node && node->graphics_data && lib->is_facade && lib->is_facade(node->graphics_data) ? 1 : 0;
}

int kwNodeTreeLoadTextures(Node* node) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  const KWModelLibrary* lib = kwGetModelLibrary();
  if (lib->reset_written_textures) eachModel(node, [&](Model3D* m) { lib->reset_written_textures(m); });
  // Runs once after the whole walk, so the textures reset there are dealt with in one pass, and
  // runs even when the library has no reset hook.
  qImgLoadTextures();
  return KW_OK;
}

// The switch is made on the model, not on the node, so nodes outside the subtree that share it
// change too, such as the prototype of a copy made without cloning.
int kwNodeSetLighting(Node* node, int on) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  const KWModelLibrary* lib = kwGetModelLibrary();
  if (lib->set_lighting) eachModel(node, [&](Model3D* m) { lib->set_lighting(m, on); });
  return KW_OK;
}
