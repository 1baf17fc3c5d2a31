// Frame time: every drawn model goes through the matrix stack, and every
// node's transform through an angles-to-matrix conversion.
#include <benchmark/benchmark.h>

#include <vector>

#include "qMath/qMath.h"

namespace {

// Times three pieces of per-frame maths: points taken through nested transforms to the screen,
// angles to a matrix and back, and a quaternion blend turned into a matrix. The first sets the
// camera and projection once, outside its loop, and feeds on the fixed points made here; the other
// two change an angle every iteration, so that no two neighbouring iterations do identical work.
std::vector<Vec3> Points(int count) {
  std::vector<Vec3> pts(count);
  // The periods 17, 5 and 29 share no factor, so points repeat only after 2465 of them and the
  // 1024 of the larger run all differ.
  for (int i = 0; i < count; ++i)
    pts[i] = {static_cast<float>(i % 17) - 8.0f, static_cast<float>(i % 5), -static_cast<float>(i % 29)};
  return pts;
}

// A node under a parent, seen from a camera: the model-drawing set-up.
void BM_TransformAndProjectPoints(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<Vec3> model = Points(count), work(count), screen(count);
  Matrix34 cam;
  qMthMatrixFromAngles(&cam, -0.1f, 0.7f, 0.0f);
  cam.t = {0.0f, 20.0f, 200.0f};
  qMthSetCamera(&cam);
  qMthSetProjection(0.0f, 0.0f, 320.0f, 240.0f, 1.2f, 1.6f, 1.0f, 5000.0f);
  const Angles parent = {0.0f, 1.1f, 0.0f}, child = {0.2f, -0.4f, 0.05f};
  const Vec3 parent_pos = {10.0f, 0.0f, -40.0f}, child_pos = {2.0f, 1.0f, 0.0f};
  Matrix34 world, view;
  for (auto _ : state) {
    qMthPush(&world);
    qMthLoadIdentity();
    qMthRotateAngles(&parent, &parent_pos, nullptr);
    qMthRotateAngles(&child, &child_pos, nullptr);
    qMthPush(&view);
    qMthFaceCamera();
    // The transform works in place, so each iteration starts from a fresh copy; otherwise it would
    // move points already moved. The copy is part of the measured time.
    work = model;
    qMthTransformPoints(work.data(), count);
    qMthProjectPoints(work.data(), screen.data(), count);
    qMthPop();
    qMthPop();
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TransformAndProjectPoints)->Arg(64)->Arg(1024);

void BM_AnglesToMatrixAndBack(benchmark::State& state) {
  float h = 0.0f;
  Matrix34 m;
  Angles a;
  for (auto _ : state) {
    qMthMatrixFromAngles(&m, 0.3f, h, -0.2f);
    qMthMatrixToAngles(&m, &a);
    h += 0.001f;
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_AnglesToMatrixAndBack);

void BM_QuaternionFromAnglesAndSlerp(benchmark::State& state) {
  Quaternion a, b, out;
  Matrix34 m;
  float t = 0.0f;
  for (auto _ : state) {
    qMthQuatFromAngles(&a, 0.1f, 0.2f, t);
    qMthQuatFromAngles(&b, 1.4f, -0.3f, 0.5f);
    qMthQuatSlerp(&a, &b, t, &out);
    qMthQuatToMatrix(&out, &m);
    // t is both an angle of the first rotation and the blend weight; it climbs from 0 to about 1
    // in some 1000 iterations, then starts again.
    t = t < 1.0f ? t + 0.001f : 0.0f;
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_QuaternionFromAnglesAndSlerp);

}  // namespace
