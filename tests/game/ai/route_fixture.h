// What the route tests share: records read from qrd text, records written
// back to text, and reader archives of qrd sources opened in a scratch
// directory.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/ai/Ai.h"
#include "game/ai/RouteRecords.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/vehicles/vehicle_tree.h"
#include "platform/plat_file.h"
#include "qReader/CQarFile.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRandom.h"

template <class R>
R ParseRecord(const std::string& text, int expect = 1) {
  R record;
  RdrTree tree = CompileTree(text);
  EXPECT_EQ(record.Parse(tree.get()), expect) << text;
  return record;
}

inline std::string WrittenText(CCERecord& record) {
  PlatMemFile* file = platMemFileOpen(nullptr, 0, "w+b");
  EXPECT_EQ(record.Write(platMemFileStream(file)), 1);
  std::fflush(platMemFileStream(file));
  const std::vector<uint8_t>& bytes = platMemFileBytes(file);
  std::string text(bytes.begin(), bytes.end());
  platMemFileFree(file);
  return text;
}

// A scratch directory holding one archive of compiled sources, opened as the
// reader's only archive; the reader is shut down when it goes.
class ScratchArchive {
 public:
  explicit ScratchArchive(const std::vector<std::pair<std::string, std::string>>& sources) {
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvo_route_" + std::to_string(platProcessId()) + "_" + std::to_string(next_++));
    std::filesystem::create_directories(dir_);
    const std::string path = (dir_ / "routes.qbd").string();
    CQarFile qar;
    EXPECT_EQ(qar.Create(path.c_str()), 1);
    for (const auto& [name, text] : sources) {
      std::vector<uint8_t> bytes;
      std::string error;
      EXPECT_TRUE(qrdCompile(text, name, &bytes, &error)) << error;
      EXPECT_EQ(qar.AddEntry(name.c_str(), bytes.data(), static_cast<int>(bytes.size())), 1);
    }
    EXPECT_EQ(qar.Close(), 1);
    qRdrShutdown();
    qRdrInit("");
    EXPECT_EQ(qRdrOpenArchive(path.c_str(), 1), 1);
  }
  ~ScratchArchive() {
    qRdrShutdown();
    std::filesystem::remove_all(dir_);
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  static inline int next_ = 0;
};

// A scene of `size` node records, nothing saved.
inline void OpenSceneNodes(int size) {
  qListPoolInit(256);
  kwSetSaveEnable(0);
  kwSetNodeArraySize(size);
  ASSERT_EQ(kwNodeArrayInit(), 0);
}

// The demo mission's route and placement records over a fresh scene, on the
// generator started at 3.
inline void OpenDemoRecords() {
  ASSERT_NO_FATAL_FAILURE(OpenSceneNodes(512));
  qRdrShutdown();
  qRdrInit("");
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/c1/m01/qrdr.qbd", 0), 1);
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/c1/qrdr.qbd", 0), 1);
  qUtlSRand(3);
  LoadMissionRecords(1, 101);
}

// The demo placements made vehicles in a new world holding their types'
// source nodes; with groups, the AI's groups formed too.
inline void PlaceDemoVehicles(bool groups) {
  Node* world = kwWorldNew();
  for (const char* source : {"pilotjet", "fighter_a", "heli_a", "tank_a", "ship_a"}) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, source);
    kwWorldAddChild(world, n);
  }
  g_setup.world = world;
  g_setup_options.find_net = FindRouteNet;
  if (groups) g_setup_options.build_ai_groups = AIBuildGroups;
  ASSERT_EQ(LoadVehicleTypes({}), 0);
  ASSERT_EQ(PlaceVehicles(MissionPlacements()), 0);
}
