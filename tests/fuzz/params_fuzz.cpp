// The mission's and the program's parameter files through the reader's
// archive lookup, on arbitrary archives: the landing approach ("ILS.qrd"),
// the camera views ("camparam.qrd"), the network spawn points ("net.qrd"),
// the weather ("weather.qrd"), the turrets ("ai.qrd") over a few named
// nodes, the movie sequences ("fmv.qrd") and the detail rules
// ("detail.qrd"). A file the archive holds is read or refused; what each
// reader keeps stays within its promises, and each frees what it made.
#include <cmath>
#include <cstdint>

#include "fuzz_app.h"
#include "fuzz_files.h"
#include "qFMV/CQFmvPlayer.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/netgame/Netgame.h"
#include "game/settings/Settings.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "platform/plat_registry.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"

namespace {

const auto check = fuzzCheck;

// Turret sites the demo's "ai.qrd" names, each with its "healthy" part.
void makeNodes() {
  static bool made = false;
  if (made) return;
  made = true;
  qListPoolInit(256);
  kwSetSaveEnable(0);
  kwSetNodeArraySize(32);
  kwNodeArrayInit();
  for (const char* name : {"aaa_01", "sam_01", "gun_01", "flak_02"}) {
    Node* site = kwObject3DNew();
    kwNodeSetDescription(site, name);
    Node* healthy = kwObject3DNew();
    kwNodeSetDescription(healthy, "healthy");
    kwNodeAddChild(site, healthy);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile archive("params.qbd");
  static FuzzDir registry("params_registry");
  static FuzzQuietMachine machine;
  makeNodes();
  archive.Write(data, size);
  qRdrInit("");
  if (qRdrOpenArchive(archive.path(), 0) != 1) {
    qRdrShutdown();
    return 0;
  }

  ReadIlsSettings();
  LoadCameraParams();

  const int spawns = ReadNetSpawnPoints("net.qrd");
  check(spawns == NetSpawnPointCount());
  for (int i = 0; i < spawns; ++i) {
    const NetSpawnPoint* s = NetSpawnPointAt(i);
    for (float v : {s->x, s->y, s->z, s->heading}) check(std::isfinite(v) && std::fabs(v) <= kNetWorldLimit);
  }
  FreeNetPeers();

  g_mission.theatre = 1;
  g_mission.mission = 1;
  CWeather::Load("weather.qrd");
  CWeather::Free();
  check(CWeather::effect == nullptr);

  ResetTurrets();
  ReadTurrets("ai.qrd");
  check(TurretCount() >= 0 && TurretCount() <= TURRET_MAX);
  FreeTurrets();
  check(TurretCount() == 0);

  {
    CQFmvPlayer fmv;
    const int items = fmv.Load("fmv.qrd", "DEMO_INTRO");
    check(items >= -1);
    check(fmv.GetActionCount() >= 0);
    fmv.FreeActions(1);
    check(fmv.GetActionCount() == 0);
  }

  platRegSetRoot(registry.path().c_str());
  platSysSetSource(&machine);
  qAppInitSettings(kFuzzCompany, kFuzzProduct, kFuzzVersion);
  const int settings = LoadSettings(nullptr);
  check(settings == 0 || settings == 1);
  qAppFreeSettings();
  platSysSetSource(nullptr);
  platRegSetRoot(nullptr);
  registry.Clear();

  qRdrShutdown();
  return 0;
}
