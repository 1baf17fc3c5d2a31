// A fresh scene per test: the model library with its defaults, the pools
// (at the sizes of scene_options, the defaults unless a test sets them before
// SetUp) on a 5-6-5 software screen, an empty texture table; and a temporary
// file for the world file's sections.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "engine_scene.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qVideo/qVideo.h"

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { scene_.emplace(scene_options); }
  void TearDown() override { scene_.reset(); }

  EngineSceneOptions scene_options;
  std::optional<EngineScene> scene_;

 public:
  // A material built on the stack as scripts build them.
  static Material flat(float r, float g, float b, int soil = 0) {
    Material m{};
    kModMatlReset(&m);
    m.r = r;
    m.g = g;
    m.b = b;
    m.soil = soil;
    return m;
  }
  static Material textured(const char* name) {
    Material m{};
    kModMatlReset(&m);
    m.flags |= KMOD_MATL_TEXTURED;
    m.texture = qImgAddTexture(name);
    return m;
  }
};

// A scratch file for a section: written, rewound, read.
struct SectionFile {
  FILE* f = std::tmpfile();
  SectionFile() = default;
  explicit SectionFile(const std::vector<uint8_t>& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
  }
  ~SectionFile() { std::fclose(f); }
  SectionFile(const SectionFile&) = delete;
  SectionFile& operator=(const SectionFile&) = delete;
  std::vector<uint8_t> bytes() const {
    long at = std::ftell(f);
    std::rewind(f);
    std::vector<uint8_t> out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fseek(f, at, SEEK_SET);
    return out;
  }
};
