// The options page, its state, the "OPTIONS" save chunk and the pilot's
// save archive; the page cycle that the settings pages share.
#include "game/frontend/Options.h"

#include <string>

#include "app/CQSaveRegistry.h"
#include "app/shell/CQGameApp.h"
#include "game/frontend/Configure.h"
#include "game/mission/GameSetup.h"
#include "game/mission/Mission.h"
#include "game/settings/Settings.h"
#include "qError/qError.h"
#include "qUtil/qUtlBytes.h"

COptionsState g_options_state;

namespace {

constexpr char kDialogFile[] = "dialog.qrd";

// The six on/off options: the item is the setting, the record's bytes the same.
struct OnOffOption {
  CPageCycleButton COptionsScreen::*cycle;
  const char* name;
  int (*get)();
  void (*set)(int);
  uint8_t GameOptions::*field;
  uint8_t GameOptions::*also;  // a second byte written alike, or null
};
const OnOffOption kOnOff[] = {
    {&COptionsScreen::speed, "SPEED", GetPlayerSpeed, SetPlayerSpeed, &GameOptions::player_speed, nullptr},
    {&COptionsScreen::ordnance, "ORDNANCE", GetAmmo, SetAmmo, &GameOptions::unlimited_ammo_a,
     &GameOptions::unlimited_ammo_b},
    {&COptionsScreen::fuel, "FUEL", GetFuel, SetFuel, &GameOptions::unlimited_fuel, nullptr},
    {&COptionsScreen::brs, "BRS", GetBRS, SetBRS, &GameOptions::brs, nullptr},
    {&COptionsScreen::chaff, "CHAFF", GetAutoChaffFlares, SetAutoChaffFlares, &GameOptions::auto_chaff_flares,
     nullptr},
    {&COptionsScreen::gear, "GEAR", GetAutoGear, SetAutoGear, &GameOptions::auto_gear, nullptr},
};

// "SKILL": items easy, normal and hard are the skills 1, 2 and 3 that the
// player set-up reads (and instant action writes); a stored 0, or anything
// unknown, is normal.
int skillOfItem(int item) { return item < 0 ? 2 : item > 2 ? 3 : item + 1; }
int itemOfSkill(int skill) { return skill == 1 ? 0 : skill == 3 ? 2 : 1; }
// "VIEW": item 0 is the cockpit view (1), any other the chase view (0).
int viewOfItem(int item) { return item == 0 ? 1 : 0; }
int itemOfView(int view) { return view == 1 ? 0 : 1; }

CMission& mission() { return g_mission; }

void push(CQGameState* s) {
  if (g_frontend.app && s) g_frontend.app->PushState(s, 0);
}

void loadClick(CTwoDButton* b) {
  LoadPilotOptions();
  PlainButtonClick(b);
}
void saveClick(CTwoDButton* b) {
  SavePilotOptions();
  PlainButtonClick(b);
}
void backClick(CTwoDButton* b) {
  ApplyOptionsIfCreated(&mission().game_setup);
  BackButtonClick(b);
}
void resetClick(CTwoDButton*) {
  mission().game_setup.Reset();
  if (COptionsScreen* page = g_options_state.Page()) page->Refresh();
}
void editDemoClick(CTwoDButton*) { ApplyOptionsIfCreated(&mission().game_setup); }
void configureClick(CTwoDButton* b) {
  ApplyOptionsIfCreated(&mission().game_setup);
  PlainButtonClick(b);
  PushConfigureState();
}

void applyHook(CGameSetup* setup) { ApplyOptionsIfCreated(setup); }

}  // namespace

// ---- The page cycle ----

const QVidRect* CPageCycleButton::GetHitRect() {
  if (!enabled) return nullptr;
  if (index >= 0 && index < count && item_texts[index]) {
    item_texts[index]->GetBounds(&item_rect_);
    return &item_rect_;
  }
  return CTwoDCycleButton::GetHitRect();
}

void CPageCycleButton::OnClick() {
  if (before) before(this);
  CTwoDCycleButton::OnClick();
  if (after) after(this);
}

// ---- The page ----

COptionsScreen::COptionsScreen(int vmode, bool reset_record)
    : CTwoDScreen(vmode),
      load(loadClick),
      save(saveClick),
      back(backClick),
      reset(resetClick),
      edit_demo(editDemoClick),
      configure(configureClick) {
  if (Load(kDialogFile, "OPTIONS_DIALOG", 0)) {
    const struct {
      CTwoDButton* button;
      const char* name;
    } binds[] = {{&skill, "SKILL"}, {&view, "VIEW"},       {&controls, "CONTROLS"}, {&load, "LOAD"},
                 {&save, "SAVE"},   {&back, "BACK"},       {&reset, "RESET"},       {&edit_demo, "EDIT_DEMO"},
                 {&configure, "CONFIGURE_BTN"}};
    for (const auto& b : binds) BindButton(b.button, b.name);
    for (const OnOffOption& o : kOnOff) BindButton(&(this->*o.cycle), o.name);
  }
  // Registered once for the program: a page built again finds its handler.
  qAppRegisterSaveHandler(kGameOptionsChunk, SaveOptionsChunk, LoadOptionsChunk, OPTIONS_SAVE_ORDER, nullptr);
  g_game_setup_front_end.apply_options = applyHook;
  if (reset_record) mission().game_setup.Reset();
  Refresh();
  EndLoad();
  SetChildFlags(0);
  SetCursor(&screen_cursor);
}

void COptionsScreen::Refresh() {
  skill.SetIndex(itemOfSkill(GetEnemySkill()));
  for (const OnOffOption& o : kOnOff) (this->*o.cycle).SetIndex(o.get());
  view.SetIndex(itemOfView(GetDefaultView()));
  controls.SetIndex(GetJoystick());
  MarkAllDirty();
}

CTwoDScreen* COptionsState::Build() { return new COptionsScreen(GetVMode()); }

CTwoDScreen* COptionsState::Rebuild(CTwoDScreen* old) {
  delete old;
  return new COptionsScreen(GetVMode(), false);
}

void PushOptionsState() { push(&g_options_state); }

// ---- Applying the options ----

void ApplyOptionsScreen(CGameSetup* setup) {
  const COptionsScreen* page = g_options_state.Page();
  const int skill = skillOfItem(page->skill.index);
  SetEnemySkill(skill);
  setup->skill = skill;
  for (const OnOffOption& o : kOnOff) {
    const uint8_t on = (page->*o.cycle).index != 0;
    o.set(on);
    setup->*o.field = on;
    if (o.also) setup->*o.also = on;
  }
  const int view = viewOfItem(page->view.index);
  SetDefaultView(view);
  setup->default_view = static_cast<uint8_t>(view);
  SetJoystick(page->controls.index);
}

void ApplyOptionsIfCreated(CGameSetup* setup) {
  if (g_options_state.Page() && setup) ApplyOptionsScreen(setup);
}

void OptionsFromRecord(const CGameSetup& setup) {
  SetEnemySkill(setup.skill);
  for (const OnOffOption& o : kOnOff) o.set(setup.*o.field != 0);
  SetDefaultView(setup.default_view != 0);
}

// ---- The save chunk ----

int SaveOptionsChunk(QSaveContext* context, void*) {
  CGameSetup& setup = mission().game_setup;
  ApplyOptionsIfCreated(&setup);
  QUtlByteWriter out;
  setup.WriteChunk(out);
  return qAppWriteSaveChunk(context, kGameOptionsChunk, out.bytes().data(), static_cast<int>(out.bytes().size()));
}

int LoadOptionsChunk(QSaveContext*, const char* key, const void* data, int size, void*) {
  // A save without the chunk: the record and the page stay as they are.
  if (!key || std::string(key) != kGameOptionsChunk) return -1;
  CGameSetup& setup = mission().game_setup;
  if (size < 0 || setup.LoadChunk(data, static_cast<size_t>(size)) != 0) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "The saved options are %d bytes, not %d: they are ignored.", size,
               static_cast<int>(kGameOptionsChunkSize));
    return -1;
  }
  // The page shows the settings, so the loaded options go there too;
  // otherwise the next apply would write the old ones back over them.
  OptionsFromRecord(setup);
  if (COptionsScreen* page = g_options_state.Page()) page->Refresh();
  return 0;
}

// ---- The pilot's save archive ----

int SavePilotOptions() {
  const std::string path = mission().SaveDirectory();
  if (path.empty()) return 0;
  // The registry writes beside the old archive and renames over it, and
  // reports a failure itself.
  return qAppSaveGame(path.c_str());
}

int LoadPilotOptions() {
  const std::string path = mission().SaveDirectory();
  if (path.empty()) return 0;
  return qAppLoadGame(path.c_str());
}

// ---- Theatre names ----

const char* GetTheatreName(int theatre) {
  static const char* const kNames[3] = {"Tundra", "Desert", "Jungle"};
  return theatre >= 1 && theatre <= 3 ? kNames[theatre - 1] : "";
}
