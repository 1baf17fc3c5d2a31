// kwrun: a build-time script runs on a fresh scene in its root with the
// macros given and the reader archives asked for, and any failed or unknown
// line fails the build; engine reports are counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "qReader/CQarFile.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_text.h"

namespace {

class KwrunTest : public ::testing::Test {
 protected:
  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::path p = dir_.path() / relative;
    std::filesystem::create_directories(p.parent_path());
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // The exit status; what the tool wrote to standard output in *out.
  int Run(const std::string& args, std::string* out = nullptr) {
    std::string log = dir_.path().string() + "/out.txt";
    std::string command = std::string(KELVO_KWRUN) + " " + dir_.path().string() + " " + args + " >" + log + " 2>&1";
    int status = std::system(command.c_str());
    if (out) {
      out->clear();
      if (FILE* f = std::fopen(log.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
        std::fclose(f);
      }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  TestTempDir dir_;
};

TEST_F(KwrunTest, AScriptRunsInItsRootWithTheMacrosGiven) {
  Write("worlds/part.kw", "NewObject3D %NAME%\nNewObject3D %NAME%_2\n");
  Write("main.kw", "NewWorld world1\nsource worlds\\part.kw\nPrintNodeCount %NAME%\n");
  std::string out;
  EXPECT_EQ(Run("main.kw NAME=tower", &out), 0) << out;
  EXPECT_NE(out.find("Node count for tower = 2"), std::string::npos) << out;
}

TEST_F(KwrunTest, AFailedOrUnknownLineOrAMissingScriptFailsTheRun) {
  Write("unknown.kw", "NewWorld w\nWorldSetFogRnge 1 2\n");
  Write("failed.kw", "NewCamera c\nWorldSetFogRangeNear 5\n");
  Write("engine.kw", "LightNew l\nCycleTextureSetOn 2\n");  // the light has no model: an engine report
  Write("args.kw", "NewWorld w\n");
  std::string out;
  EXPECT_EQ(Run("unknown.kw", &out), 1);
  EXPECT_NE(out.find("BadCommand (WorldSetFogRnge)"), std::string::npos) << out;
  EXPECT_EQ(Run("failed.kw", &out), 1);
  EXPECT_NE(out.find("failed.kw(line 2): WorldSetFogRangeNear failed"), std::string::npos) << out;
  EXPECT_EQ(Run("engine.kw", &out), 0);  // counted, not failed
  EXPECT_NE(out.find("engine.kw: 1 engine reports"), std::string::npos) << out;
  EXPECT_EQ(Run("nothing.kw"), 1);
  EXPECT_EQ(Run("args.kw NOEQUALS"), 2);
}

TEST_F(KwrunTest, MaterialsNameTheSoilsOfAnArchiveGivenToTheRun) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(qrdCompile("{ { \"runway\" } }", "soils.qrd", &bytes, &error)) << error;
  CQarFile qar;
  const std::string archive = (dir_.path() / "readers.qbd").string();
  ASSERT_EQ(qar.Create(archive.c_str()), 1);
  ASSERT_EQ(qar.AddEntry("soils.qrd", bytes.data(), static_cast<int>(bytes.size())), 1);
  ASSERT_EQ(qar.Close(), 1);
  Write("strip.kw", "LoadSoils soils.qrd\nMatlNew\nMatlSoil runway\n");
  std::string out;
  EXPECT_EQ(Run("strip.kw --archive " + archive, &out), 0) << out;
  EXPECT_EQ(Run("strip.kw", &out), 1) << out;  // no such soil without the archive
  EXPECT_NE(out.find("MatlSoil failed"), std::string::npos) << out;
  EXPECT_EQ(Run("strip.kw --archive " + archive + ".missing", &out), 1);
}

}  // namespace
