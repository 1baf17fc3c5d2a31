// The game settings in the engine's settings store: registered once at start
// with their machine-dependent defaults, then the registry's values over
// them. The Camera, Render, Display and Window blocks hold live nodes, so
// they are this room's own records and never reach the store.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/qAppSaveName.h"
#include "app/qAppSettings.h"
#include "app/qAppSysInfo.h"
#include "game/settings/Settings.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwWindow.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qInput/CQCommandMap.h"
#include "qInput/qInput.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlString.h"

namespace {

constexpr int kDefaultVMode = 5;

// Mode 5's geometry, no node bound: what the rectangles hold until a valid
// mode is set, so that nothing ever opens or maps a zero-sized view.
constexpr ViewRect kMode5Rect{0, 0, 640, 480, 640, 480, 639, 479, 16, nullptr};

struct SettingsState {
  QSysInfo machine{};          // the probe's record, copied at load
  QRdrNode* detail = nullptr;  // the rules, only while the defaults are made
  int hardware = 0;            // the selector of the _SW/_HW families
  int last_mode = kDefaultVMode;
  Node* camera = nullptr;
  ViewRect render = kMode5Rect, display = kMode5Rect, window = kMode5Rect;
};
SettingsState S;

QSetting* find(const char* name, int kind) {
  QSetting* s = qAppFindSetting(name);
  return s && s->kind == kind ? s : nullptr;
}

// Before LoadSettings (or after the store is freed) getters give the
// setting's default and setters have nothing to write.
int getInt(const char* name, int fallback) {
  QSetting* s = find(name, QSETTING_INT);
  return s ? s->value.i : fallback;
}

void setInt(const char* name, int value) {
  if (QSetting* s = find(name, QSETTING_INT)) s->value.i = value;
}

const char* family(const char* sw, const char* hw) { return S.hardware ? hw : sw; }

int detail(const char* key, int fallback) { return DetailLookup(S.detail, S.machine, key, fallback); }

// The GfxFlags default from the detail keys; GlobalLight differs by family.
int defaultGfxFlags(const char* global_light_key, int global_light_default) {
  int flags = 0;
  if (S.machine.flags & QSYS_FLAG_MMX) flags |= GFX_MMX;
  if (detail("Transparency", 1)) flags |= GFX_TRANSPARENCY;
  if (detail("Lighting", 1)) flags |= GFX_LIGHTING;
  if (detail("Perspective", 1)) flags |= GFX_PERSPECTIVE;
  if (detail(global_light_key, global_light_default)) flags |= GFX_GLOBAL_LIGHT;
  if (detail("AllVideoBuffer", 0)) flags |= GFX_ALL_VIDEO_BUFFER;
  return flags;
}

void sizeRect(ViewRect* r, int width, int height) {
  ViewRectSetOrigin(r, 0, 0);
  ViewRectSetSize(r, width, height);
}

void resetBlocks() {
  S.camera = nullptr;
  S.last_mode = kDefaultVMode;
  S.render = S.display = S.window = kMode5Rect;
}

// A stored name is trusted only when it ends inside its block and is one the
// save paths accept; anything else goes back to the default.
void checkStoredName(const char* fallback) {
  QSetting* s = find("PlayerName", QSETTING_TEXT);
  if (!s) return;
  const char* name = reinterpret_cast<const char*>(s->value.blob);
  const bool ended = std::memchr(name, 0, PLAYER_NAME_SIZE) != nullptr;
  if (!ended || (name[0] && !qAppIsSafeSaveName(name))) SetPlayerName(fallback);
}

// Every setting in the order of registration, each with its default. The
// selector is 0 or 1 around each family member's default, so that the
// family setter writes that member.
struct Registration {
  const char* name;
  int kind, size, scope;
  int selector;  // -1: no family
  void (*set_default)();
};

constexpr int kUser = QSETTING_USER, kSession = QSETTING_TRANSIENT, kInt = QSETTING_INT;

const Registration kRegistrations[] = {
    {"HWCardFlag", kInt, 4, kUser, -1, [] { SetHWCardFlag(1); }},
    {"EffectsLevel_SW", kInt, 4, kUser, 0, [] { SetEffectsLevel(detail("EffectsLevel_SW", 1)); }},
    {"EffectsLevel_HW", kInt, 4, kUser, 1, [] { SetEffectsLevel(detail("EffectsLevel_HW", 0)); }},
    {"GfxFlags_SW", kInt, 4, kUser, 0, [] { SetGfxFlags(defaultGfxFlags("GlobalLight_SW", 0)); }},
    {"GfxFlags_HW", kInt, 4, kUser, 1, [] { SetGfxFlags(defaultGfxFlags("GlobalLight_HW", 1)); }},
    {"ObjectLOD_SW", kInt, 4, kUser, 0, [] { SetObjectLOD(detail("ObjectLOD_SW", 0)); }},
    {"ObjectLOD_HW", kInt, 4, kUser, 1, [] { SetObjectLOD(detail("ObjectLOD_HW", 0)); }},
    {"TextureMemory_SW", kInt, 4, kUser, 0, [] { SetTextureMemory(detail("TextureMemory_SW", 0)); }},
    {"TextureMemory_HW", kInt, 4, kUser, 1, [] { SetTextureMemory(detail("TextureMemory_HW", 0)); }},
    {"GameCtlOptions", kInt, 4, kUser, -1, [] { SetGameCtlOptions(8); }},
    {"GameIntensity", kInt, 4, kUser, -1, [] { SetGameIntensity(1); }},
    {"MuteSound", kInt, 4, kUser, -1, [] { SetMuteSound(0); }},
    {"SoundVolume", QSETTING_FLOAT, 4, kUser, -1, [] { SetSoundVolume(1.0f); }},
    {"SoundLOD", kInt, 4, kUser, -1, [] { SetSoundLOD(detail("SoundLOD", 0)); }},
    {"PlayerName", QSETTING_TEXT, PLAYER_NAME_SIZE, kUser, -1, [] { SetPlayerName(QLocMessage(18)); }},
    {"D3DFlag", kInt, 4, kUser, -1, [] { SetD3DFlag(1); }},
    {"CDAudio", kInt, 4, kUser, -1, [] { SetCDAudio(1); }},
    {"FullScreen", kInt, 4, kSession, -1, [] { SetFullScreen(1); }},
    {"HUDFlag", kInt, 4, kSession, -1, [] { SetHUDFlag(1); }},
    {"HWAPI", kInt, 4, kSession, -1, [] { SetHWAPI(0); }},
    {"Joystick", kInt, 4, kUser, -1, [] { SetJoystick(1); }},
    {"JoystickNumAxes", kInt, 4, kSession, -1, [] { SetJoystickNumAxes(0); }},
    {"JoystickNumButtons", kInt, 4, kSession, -1, [] { SetJoystickNumButtons(0); }},
    {"Network", kInt, 4, kSession, -1, [] { SetNetwork(0); }},
    {"NetListen", kInt, 4, kSession, -1, [] { SetNetListen(0); }},
    {"NetSessionPort", kInt, 4, kUser, -1, [] { SetNetSessionPort(NET_DEFAULT_SESSION_PORT); }},
    {"NetDiscoveryPort", kInt, 4, kUser, -1, [] { SetNetDiscoveryPort(NET_DEFAULT_DISCOVERY_PORT); }},
    {"BRS", kInt, 4, kUser, -1, [] { SetBRS(1); }},
    {"Ammo", kInt, 4, kUser, -1, [] { SetAmmo(0); }},
    {"Fuel", kInt, 4, kUser, -1, [] { SetFuel(0); }},
    {"AutoChaffFlares", kInt, 4, kUser, -1, [] { SetAutoChaffFlares(0); }},
    {"AutoGear", kInt, 4, kUser, -1, [] { SetAutoGear(0); }},
    {"DefaultView", kInt, 4, kUser, -1, [] { SetDefaultView(0); }},
    {"EnemySkill", kInt, 4, kUser, -1, [] { SetEnemySkill(0); }},
    {"PlayerSpeed", kInt, 4, kUser, -1, [] { SetPlayerSpeed(0); }},
    {"Replicate", kInt, 4, kSession, -1, [] { SetReplicate(0); }},
    {"VMode", kInt, 4, kUser, -1, [] { SetVideoMode(detail("VMode", kDefaultVMode)); }},
    {"VStride", kInt, 4, kSession, -1, [] { setInt("VStride", 1); }},
};

void registerSettings() {
  for (const Registration& r : kRegistrations) {
    qAppAddSetting(r.name, r.kind, r.size, r.scope);
    if (r.selector >= 0) S.hardware = r.selector;
    r.set_default();
  }
}

}  // namespace

namespace {

// The stored key bindings are a block of one word per command; an older
// build's block may be shorter or longer.
constexpr int kMaxStoredCommandBytes = 1 << 16;
constexpr QInBinding kBindingReservedBits = 0xF0000000u;

std::vector<QInBinding> commandBindings() {
  std::vector<QInBinding> words;
  if (CQCommandMap* map = qInGetCommandMap())
    for (int c = 0; c < map->count; ++c) words.push_back(map->GetBinding(c));
  return words;
}

// The stored "CmdMap" over the default bindings, word by word as far as
// both reach: a word for a command the table does not name, or with bits no
// binding has, is dropped; commands the store does not reach keep their
// defaults.
void applyStoredBindings(const std::vector<QInBinding>& defaults) {
  CQCommandMap* map = qInGetCommandMap();
  if (!map || static_cast<int>(defaults.size()) != map->count) return;
  for (int c = 0; c < map->count; ++c) map->SetBinding(c, defaults[c]);
  std::vector<uint8_t> stored;
  if (!qAppReadStoredSetting("CmdMap", &stored, kMaxStoredCommandBytes)) return;
  const int words = std::min(map->count, static_cast<int>(stored.size() / 4));
  for (int c = 1; c < words; ++c) {
    const uint8_t* p = stored.data() + 4 * c;
    const QInBinding word = static_cast<QInBinding>(p[0]) | static_cast<QInBinding>(p[1]) << 8 |
                            static_cast<QInBinding>(p[2]) << 16 | static_cast<QInBinding>(p[3]) << 24;
    if (map->names[c][0] == 0 || (word & kBindingReservedBits) != 0) continue;
    map->SetBinding(c, word);
  }
}

}  // namespace

int LoadSettings(void (*build_default_commands)()) {
  QRdrNode* tree = qRdrOpen("detail.qrd", 0);
  if (!tree) return 0;
  S.detail = tree;
  qAppGetSystemInfo(&S.machine);
  resetBlocks();
  registerSettings();
  if (build_default_commands) build_default_commands();
  const std::vector<QInBinding> defaults = commandBindings();
  qAppLoadSettings();
  applyStoredBindings(defaults);
  qInRebuildCommandMap();
  checkStoredName(QLocMessage(18));
  SetNetwork(0);
  S.camera = nullptr;
  S.render.node = S.display.node = S.window.node = nullptr;
  S.detail = qRdrFree(tree);
  S.hardware = GetHWCardFlag() ? 1 : 0;
  return 1;
}

int SaveSettings() {
  SetNetwork(0);
  return qAppSaveSettings();
}

void SetHWCardFlag(int flag) {
  setInt("HWCardFlag", flag);
  S.hardware = flag ? 1 : 0;
}
int GetHWCardFlag() { return getInt("HWCardFlag", 1); }

void SetEffectsLevel(int level) {
  setInt(family("EffectsLevel_SW", "EffectsLevel_HW"), level);
  if (level >= 0 && level <= 2) qEffSetDisplayLevel(2 - level);
}

void SetGfxFlags(int flags) {
  setInt(family("GfxFlags_SW", "GfxFlags_HW"), flags);
  // The flag's value, 16, not its bit number: GlobalLight lights the world.
  if (Node* sun = kwListFindNode(KW_LIST_ALL, "sunlight")) kwNodeSetActive(sun, (flags & GFX_GLOBAL_LIGHT) ? 1 : 0);
}

void SetObjectLOD(int level) {
  setInt(family("ObjectLOD_SW", "ObjectLOD_HW"), level);
  if (S.camera) kwCameraSetLODMultiplier(S.camera, level == 1 ? 0.75f : level == 2 ? 0.5f : 1.0f);
}

void SetTextureMemory(int level) { setInt(family("TextureMemory_SW", "TextureMemory_HW"), level); }
void SetGameCtlOptions(int options) { setInt("GameCtlOptions", options); }
void SetGameIntensity(int intensity) { setInt("GameIntensity", intensity); }

// The sound module counts mutes: an unmute it was not muted for would
// swallow the next mute, so it hears only changes.
void SetMuteSound(int on) {
  const bool was = getInt("MuteSound", 0) != 0;
  setInt("MuteSound", on);
  if ((on != 0) != was) qSndMute(on);
}

void SetSoundVolume(float volume) {
  if (QSetting* s = find("SoundVolume", QSETTING_FLOAT)) s->value.f = volume;
  qSndSetMasterVolume(volume);
}

void SetSoundLOD(int level) { setInt("SoundLOD", level); }

void SetPlayerName(const char* name) {
  QSetting* s = find("PlayerName", QSETTING_TEXT);
  if (!s) return;
  // Always terminated inside the block: whoever reads it needs no length.
  std::memset(s->value.blob, 0, PLAYER_NAME_SIZE);
  qUtlStringCopy(reinterpret_cast<char*>(s->value.blob), name ? name : "", PLAYER_NAME_SIZE);
}

const char* GetPlayerName() {
  QSetting* s = find("PlayerName", QSETTING_TEXT);
  return s ? reinterpret_cast<const char*>(s->value.blob) : "";
}

void SetD3DFlag(int on) { setInt("D3DFlag", on); }
// Until the settings are loaded no driver has been chosen: the software path.
int GetD3DFlag() { return getInt("D3DFlag", 0); }
void SetCDAudio(int track) { setInt("CDAudio", track); }
int GetCDAudio() { return getInt("CDAudio", 1); }
int GetFullScreen() { return getInt("FullScreen", 1); }
void SetFullScreen(int on) { setInt("FullScreen", on); }
int GetHUDFlag() { return getInt("HUDFlag", 1); }
void SetHUDFlag(int on) { setInt("HUDFlag", on); }
void SetHWAPI(int api) { setInt("HWAPI", api); }
int GetJoystick() { return getInt("Joystick", 1); }
void SetJoystick(int on) { setInt("Joystick", on && (!qInIsReady() || qInJoyPresent()) ? on : 0); }
void SetJoystickNumAxes(int count) { setInt("JoystickNumAxes", count); }
void SetJoystickNumButtons(int count) { setInt("JoystickNumButtons", count); }
void SetNetwork(int on) { setInt("Network", on); }
int GetNetwork() { return getInt("Network", 0); }
void SetNetListen(int on) { setInt("NetListen", on); }
// A stored port outside 1..65535 gives the default.
static int port(const char* name, int fallback) {
  const int p = getInt(name, fallback);
  return p >= 1 && p <= 65535 ? p : fallback;
}
void SetNetSessionPort(int port) { setInt("NetSessionPort", port); }
int GetNetSessionPort() { return port("NetSessionPort", NET_DEFAULT_SESSION_PORT); }
void SetNetDiscoveryPort(int port) { setInt("NetDiscoveryPort", port); }
int GetNetDiscoveryPort() { return port("NetDiscoveryPort", NET_DEFAULT_DISCOVERY_PORT); }
void SetBRS(int value) { setInt("BRS", value); }
int GetBRS() { return getInt("BRS", 1); }
void SetAmmo(int value) { setInt("Ammo", value); }
int GetAmmo() { return getInt("Ammo", 0); }
void SetFuel(int value) { setInt("Fuel", value); }
int GetFuel() { return getInt("Fuel", 0); }
void SetAutoChaffFlares(int on) { setInt("AutoChaffFlares", on); }
int GetAutoChaffFlares() { return getInt("AutoChaffFlares", 0); }
void SetAutoGear(int on) { setInt("AutoGear", on); }
int GetAutoGear() { return getInt("AutoGear", 0); }
void SetDefaultView(int view) { setInt("DefaultView", view); }
int GetDefaultView() { return getInt("DefaultView", 0); }
void SetEnemySkill(int skill) { setInt("EnemySkill", skill); }
int GetEnemySkill() { return getInt("EnemySkill", 0); }
void SetPlayerSpeed(int speed) { setInt("PlayerSpeed", speed); }
int GetPlayerSpeed() { return getInt("PlayerSpeed", 0); }

namespace {

// A node of a scene list by name; a missing one is reported.
Node* findBound(int list, const char* name) {
  Node* node = name ? kwListFindNode(list, name) : nullptr;
  if (!node) qErrReport(QERR_MISSING, __FILE__, __LINE__, "Cannot find node %s", name ? name : "(null)");
  return node;
}

// The Render rectangle shows in a window node, the Display in a display
// node: the same steps with each class's own setters.
struct BoundView {
  ViewRect* rect;
  int list;
  int (*set_resolution)(Node*, int, int);
  int (*set_origin)(Node*, int, int);
};

BoundView renderView() { return {&S.render, KW_LIST_WINDOWS, kwWindowSetResolution, kwWindowSetOrigin}; }
BoundView displayView() { return {&S.display, KW_LIST_DISPLAYS, kwDisplaySetResolution, kwDisplaySetOrigin}; }

void bindView(const BoundView& v, const char* name) {
  Node* node = findBound(v.list, name);
  if (!node) return;
  v.rect->node = node;
  v.set_resolution(node, v.rect->width, v.rect->height);
  v.set_origin(node, v.rect->left, v.rect->top);
}

void moveView(const BoundView& v, int x, int y) {
  ViewRectSetOrigin(v.rect, x, y);
  if (!v.rect->node) return;
  v.set_resolution(v.rect->node, v.rect->width, v.rect->height);
  v.set_origin(v.rect->node, x, y);
}

void resizeView(const BoundView& v, int width, int height) {
  ViewRectSetSize(v.rect, width, height);
  if (v.rect->node) v.set_resolution(v.rect->node, width, height);
}

}  // namespace

void BindCameraNode(const char* name) {
  Node* camera = findBound(KW_LIST_CAMERAS, name);
  if (!camera) return;
  S.camera = camera;
  float h = 0, v = 0;
  kwCameraGetFOV(camera, &h, &v);
  kwCameraSetFOV(camera, v * static_cast<float>(S.render.width) / static_cast<float>(S.render.height), v);
  kwCameraSetListener(camera, 1);
}

Node* GetCameraNode() { return S.camera; }
void BindRenderNode(const char* name) { bindView(renderView(), name); }
void BindDisplayNode(const char* name) { bindView(displayView(), name); }
void SetRenderOrigin(int x, int y) { moveView(renderView(), x, y); }
void SetRenderSize(int width, int height) { resizeView(renderView(), width, height); }
ViewRect* GetRender() { return &S.render; }
void SetDisplayOrigin(int x, int y) { moveView(displayView(), x, y); }
void SetDisplaySize(int width, int height) { resizeView(displayView(), width, height); }
ViewRect* GetDisplay() { return &S.display; }
int GetDisplayWidth() { return S.display.width; }
int GetDisplayHeight() { return S.display.height; }
void SetDisplayDepth(int bits) { S.display.depth = bits; }
int GetDisplayDepth() { return S.display.depth; }
void SetWindowOrigin(int x, int y) { ViewRectSetOrigin(&S.window, x, y); }
void SetWindowSize(int width, int height) { ViewRectSetSize(&S.window, width, height); }
ViewRect* GetWindow() { return &S.window; }
int GetWindowWidth() { return S.window.width; }
int GetWindowHeight() { return S.window.height; }

void SetReplicate(int on) { setInt("Replicate", on); }
int GetReplicate() { return getInt("Replicate", 0); }

namespace {

struct ModeSize {
  int mode, render_w, render_h, w, h, replicate;
};
constexpr ModeSize kModeSizes[] = {{3, 320, 240, 640, 480, 1},
                                   {5, 640, 480, 640, 480, 0},
                                   {6, 800, 600, 800, 600, 0},
                                   {7, 1024, 768, 1024, 768, 0}};

const ModeSize* modeSize(int mode) {
  for (const ModeSize& s : kModeSizes)
    if (s.mode == mode) return &s;
  return nullptr;
}

// A rectangle at the screen's top left, and the node bound to it.
void placeView(const BoundView& v, int width, int height) {
  sizeRect(v.rect, width, height);
  if (!v.rect->node) return;
  v.set_resolution(v.rect->node, width, height);
  v.set_origin(v.rect->node, 0, 0);
}

void sizeRects(const ModeSize& s) {
  S.last_mode = s.mode;
  placeView(renderView(), s.render_w, s.render_h);
  sizeRect(&S.window, s.w, s.h);
  placeView(displayView(), s.w, s.h);
  S.display.depth = 16;
  SetReplicate(s.replicate);
}

}  // namespace

void SetVideoMode(int mode) {
  const ModeSize* s = modeSize(mode);
  setInt("VMode", s ? mode : 0);
  if (s) sizeRects(*s);
}

void ResetViewRects() { sizeRects(*modeSize(S.last_mode)); }

int GetVMode() { return S.last_mode; }

void ChooseVideoMode(int mode) {
  if (modeSize(mode)) setInt("VMode", mode);
}

// A stored 0 (or a mode no table row has) would open zero-sized buffers:
// the running mode stands instead.
int GetChosenVideoMode() {
  const int mode = getInt("VMode", kDefaultVMode);
  return modeSize(mode) ? mode : S.last_mode;
}

int GetVStride() { return getInt("VStride", 1); }

void ViewRectSetOrigin(ViewRect* rect, int x, int y) {
  rect->left = x;
  rect->top = y;
  ViewRectSetSize(rect, rect->width, rect->height);
}

void ViewRectSetSize(ViewRect* rect, int width, int height) {
  rect->width = width;
  rect->height = height;
  rect->right = rect->left + width;
  rect->bottom = rect->top + height;
  rect->last_column = rect->right - 1;
  rect->last_row = rect->bottom - 1;
}

ViewPoint ViewRectClampPoint(const ViewRect* rect, ViewPoint p) {
  auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
  return {clamp(p.x, static_cast<float>(rect->left), static_cast<float>(rect->last_column)),
          clamp(p.y, static_cast<float>(rect->top), static_cast<float>(rect->last_row))};
}

ViewPoint MapDisplayPointToRender(ViewPoint p) {
  if (!GetReplicate()) return p;
  ViewPoint half{p.x * 0.5f, static_cast<float>(S.render.top) + (p.y - static_cast<float>(S.display.top)) * 0.5f};
  return ViewRectClampPoint(&S.render, half);
}
