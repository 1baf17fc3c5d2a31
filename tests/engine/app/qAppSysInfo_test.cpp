// The probe classifies old and new processors and works out the clock from
// counter readings; the expected values are worked out by hand from the
// readings each fake machine gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/qAppSysInfo.h"
#include "platform/plat_sysinfo.h"
#include "platform/plat_time.h"
#include "qUtil/qUtlRunning.h"

namespace {

// A processor and clock described by a test.
class FakeMachine : public PlatSysSource {
 public:
  // Processor.
  bool has_cpuid = true;
  std::string vendor = "GenuineIntel";
  uint32_t signature = 0x633;  // leaf-1 EAX: family 6
  uint32_t features = 0x10;    // leaf-1 EDX: time-stamp counter
  int division_zero = 0, high_stay = 0, high_settable = 1, ac_toggles = 1;

  // Clock. The counter runs at `frequency`; in per-read mode every counter
  // read moves it one unit and the time stamp by rates[measurement] / 1000
  // cycles, so 1000 units hold exactly that many cycles.
  uint64_t frequency = 1000000;
  bool counter_moves = true;
  std::vector<uint64_t> rates = {3000000};
  // Loop mode: the counter stands still, and each run of the timing loop
  // moves it by the next of these, round and round.
  std::vector<uint64_t> loop_units;

  uint64_t memory = 512ull << 20;
  // Halfway through measurement `stamp_back_in` the time stamp drops by
  // stamp_back_by / 1000 cycles, as another core's counter can read.
  int stamp_back_in = 0;
  uint64_t stamp_back_by = 0;

  int measurements = 0, restores = 0, loops = 0;

  int cpuidSupported() override { return has_cpuid ? 1 : 0; }
  void cpuid(uint32_t leaf, uint32_t regs[4]) override {
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    if (leaf == 0) {
      char v[12] = {};
      std::memcpy(v, vendor.data(), vendor.size() < 12 ? vendor.size() : 12);
      regs[0] = 1;
      std::memcpy(&regs[1], v, 4);
      std::memcpy(&regs[3], v + 4, 4);
      std::memcpy(&regs[2], v + 8, 4);
    } else if (leaf == 1) {
      regs[0] = signature;
      regs[3] = features;
    }
  }
  int divisionSetsZero() override { return division_zero; }
  int flagsHighStaySetWhenCleared() override { return high_stay; }
  int flagsHighCanBeSet() override { return high_settable; }
  int alignmentFlagToggles() override { return ac_toggles; }
  uint64_t perfFrequency() override { return frequency; }
  uint64_t perfCounter() override {
    if (counter_moves) {
      ++now;
      if (measurements == stamp_back_in && now == measure_start + 500) stamp_milli -= stamp_back_by;
      size_t i = measurements > 0 ? static_cast<size_t>(measurements - 1) : 0;
      stamp_milli += rates[i < rates.size() ? i : rates.size() - 1];
    }
    return now;
  }
  uint64_t readTimeStamp() override { return stamp_milli / 1000; }
  void runTimingLoop() override {
    now += loop_units[static_cast<size_t>(loops) % loop_units.size()];
    ++loops;
  }
  bool raisePriority(int* saved) override {
    ++measurements;
    measure_start = now;
    *saved = 42;
    return true;
  }
  void restorePriority(int saved) override {
    EXPECT_EQ(saved, 42);
    ++restores;
  }
  uint64_t physicalMemory() override { return memory; }

 private:
  uint64_t now = 5000, measure_start = 0;
  uint64_t stamp_milli = 0;
};

class ProbeTest : public ::testing::Test {
 protected:
  FakeMachine m;
  void SetUp() override {
    platSysSetSource(&m);
    qAppResetCpuProbe();
  }
  void TearDown() override {
    platSysSetSource(nullptr);
    qAppResetCpuProbe();
  }
  // An old processor without CPUID, told apart by its flag tests.
  void noCpuid(int high_stay, int high_settable, int ac_toggles) {
    m.has_cpuid = false;
    m.high_stay = high_stay;
    m.high_settable = high_settable;
    m.ac_toggles = ac_toggles;
  }
};

TEST_F(ProbeTest, ProcessorsWithoutCpuidAreClassedByTheirFlags) {
  struct Case {
    const char* what;
    int high_stay, high_settable, ac_toggles, division_zero;
    int want;
  } cases[] = {
      {"8086", 1, 1, 1, 0, 0},
      {"80286", 0, 0, 1, 0, 2},
      {"80386", 0, 1, 0, 0, 3},
      {"80486", 0, 1, 1, 0, 4},
      {"another vendor's 486", 0, 1, 1, 1, 4 | QSYS_CLASS_NOT_INTEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qAppResetCpuProbe();
    noCpuid(c.high_stay, c.high_settable, c.ac_toggles);
    m.division_zero = c.division_zero;
    EXPECT_EQ(qAppGetCpuClass(), c.want);
    EXPECT_EQ(qAppGetCpuFamily(), c.want & 0x7FFF);
    EXPECT_EQ(qAppGetCpuFeatures(), 0u);
    EXPECT_EQ(qAppHasMmx(), 0);
    EXPECT_EQ(qAppTestCpuSignature(), 0);
  }
}

TEST_F(ProbeTest, A386IsTimedByTheLoopWithItsTableCycles) {
  noCpuid(0, 1, 0);
  // A 33 MHz 386 against the 1193180 Hz timer: 115 x 4000 = 460000 cycles
  // take 13939.4 us, that is 16632 timer units; the slowest runs are ignored.
  m.frequency = 1193180;
  m.counter_moves = false;
  m.loop_units = {16700, 16650, 16632, 16640, 17000, 16632, 16900, 16633, 16700, 16800};
  QSysCpuSpeed s = qAppMeasureCpuSpeed(0);
  EXPECT_EQ(m.loops, 10);
  EXPECT_EQ(s.cycles, 460000u);
  EXPECT_EQ(s.micros, 13939u);  // 16632 x 100000 / 119318 = 13939.2
  EXPECT_EQ(s.raw_mhz, 33u);
  EXPECT_EQ(s.norm_mhz, 33u);
  EXPECT_EQ(m.measurements, 0);  // the time-stamp method was not used

  QSysInfo info;
  qAppProbeSystem(&info);
  EXPECT_STREQ(info.cpu_vendor, "");
  EXPECT_EQ(info.cpu_class, 3);
  EXPECT_EQ(info.cpu_mhz, 33);
  EXPECT_EQ(info.flags, 0u);
}

TEST_F(ProbeTest, CpuidWithoutATimeStampCounterUsesTheFamilysLoopCycles) {
  m.signature = 0x52C;  // family 5
  m.features = 0;
  m.counter_moves = false;
  // 43 x 4000 = 172000 cycles in 2736 units of 1193180 Hz: 2293.03 us, 75.01 MHz.
  m.frequency = 1193180;
  m.loop_units = {2736};
  QSysCpuSpeed s = qAppMeasureCpuSpeed(0);
  EXPECT_EQ(s.cycles, 172000u);
  EXPECT_EQ(s.micros, 2293u);
  EXPECT_EQ(s.norm_mhz, 75u);

  // A microsecond counter: 188000 cycles (a 486's) in 2900 us is 64.83 MHz.
  qAppResetCpuProbe();
  m.signature = 0x480;
  m.frequency = 1000000;
  m.loop_units = {2900};
  s = qAppMeasureCpuSpeed(0);
  EXPECT_EQ(s.cycles, 188000u);
  EXPECT_EQ(s.micros, 2900u);
  EXPECT_EQ(s.raw_mhz, 64u);
  EXPECT_EQ(s.norm_mhz, 65u);

  // An explicit clocks argument sets the cycles and never uses the time stamp.
  m.features = 0x10;
  m.loop_units = {1000};
  s = qAppMeasureCpuSpeed(25);
  EXPECT_EQ(s.cycles, 100000u);
  EXPECT_EQ(s.norm_mhz, 100u);
  EXPECT_EQ(m.measurements, 0);
  EXPECT_EQ(qAppMeasureCpuSpeed(151).norm_mhz, 0u);
}

TEST_F(ProbeTest, ClassesThatTheLoopCannotTimeGiveNoClock) {
  noCpuid(0, 0, 1);  // 80286
  m.counter_moves = false;
  m.loop_units = {1000};
  EXPECT_EQ(qAppMeasureCpuSpeed(0).norm_mhz, 0u);
  EXPECT_EQ(qAppMeasureCpuSpeed(10).norm_mhz, 0u);
  // A family past the cycle table without a time-stamp counter.
  m.has_cpuid = true;
  m.signature = 0xF00;
  m.features = 0;
  EXPECT_EQ(qAppMeasureCpuSpeed(0).norm_mhz, 0u);
  EXPECT_EQ(m.loops, 0);
}

TEST_F(ProbeTest, TheTimeStampClockIsNormalisedFromTenthsAndHundredths) {
  // Each row: cycles in every 1000 us (so the rate is steady and three
  // measurements settle it), and the raw and normalised MHz.
  struct Case {
    uint64_t cycles_per_ms;
    uint32_t raw, norm;
  } cases[] = {
      {2999700, 2999, 3000},  // tenths 29997: .7 rounds up
      {2999500, 2999, 2999},  // .50 stays down
      {2999550, 2999, 2999},  // hundredths .55: tenths stay 5
      {2999560, 2999, 3000},  // hundredths .56: tenths become 6
      {5000000, 5000, 5000},  // 5 GHz: 15e6 cycles x 100 needs 64 bits
      {199000, 199, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cycles_per_ms);
    m = FakeMachine{};
    m.rates = {c.cycles_per_ms};
    QSysCpuSpeed s = qAppMeasureCpuSpeed(0);
    EXPECT_EQ(m.measurements, 3);
    EXPECT_EQ(m.restores, 3);
    EXPECT_EQ(s.micros, 3000u);
    EXPECT_EQ(s.cycles, 3 * c.cycles_per_ms);
    EXPECT_EQ(s.raw_mhz, c.raw);
    EXPECT_EQ(s.norm_mhz, c.norm);
  }
}

TEST_F(ProbeTest, TheTimeStampMethodWaitsForThreeAgreeingMeasurements) {
  // 3000, 3010, 3000, 3001, 3002 MHz: the last three agree within 3 (3f
  // against their sum 9003 differs by -3, 0 and +3), so five measurements.
  m.rates = {3000000, 3010000, 3000000, 3001000, 3002000, 2000000};
  QSysCpuSpeed s = qAppMeasureCpuSpeed(0);
  EXPECT_EQ(m.measurements, 5);
  EXPECT_EQ(s.cycles, 15013000u);
  EXPECT_EQ(s.micros, 5000u);
  EXPECT_EQ(s.norm_mhz, 3003u);  // 3002.6

  // Readings that never agree stop after twenty.
  m = FakeMachine{};
  m.rates.clear();
  for (int i = 0; i < 25; ++i) m.rates.push_back(i % 2 ? 3010000 : 3000000);
  s = qAppMeasureCpuSpeed(0);
  EXPECT_EQ(m.measurements, 20);
  EXPECT_EQ(s.micros, 20000u);
  EXPECT_EQ(s.norm_mhz, 3005u);
}

TEST_F(ProbeTest, AMeasurementWhoseTimeStampRunsBackwardsIsLeftOut) {
  // The second of four passes loses 4e6 cycles midway, more than its 3e6;
  // the other three agree on 3000 MHz and settle it.
  m.rates = {3000000};
  m.stamp_back_in = 2;
  m.stamp_back_by = 4000000000ull;
  QSysCpuSpeed s = qAppMeasureCpuSpeed(0);
  EXPECT_EQ(m.measurements, 4);
  EXPECT_EQ(m.restores, 4);
  EXPECT_EQ(s.cycles, 9000000u);
  EXPECT_EQ(s.micros, 3000u);
  EXPECT_EQ(s.norm_mhz, 3000u);
}

TEST_F(ProbeTest, AnyVendorWithATimeStampCounterIsTimed) {
  m.vendor = "AuthenticAMD";
  m.signature = 0xF10;  // family 15
  m.rates = {3600000};
  QSysInfo info;
  qAppProbeSystem(&info);
  EXPECT_STREQ(info.cpu_vendor, "AuthenticAMD");
  EXPECT_EQ(info.cpu_class, 15);
  EXPECT_EQ(info.cpu_mhz, 3600);
  EXPECT_EQ(qAppGetCpuClass(), 15 | QSYS_CLASS_NOT_INTEL);

  // Without one, the loop's Intel cycle counts do not apply: no clock.
  qAppResetCpuProbe();
  m.signature = 0x500;
  m.features = 0;
  m.counter_moves = false;
  m.loop_units = {1000};
  EXPECT_EQ(qAppMeasureCpuSpeed(0).norm_mhz, 0u);
  EXPECT_EQ(m.loops, 0);
}

TEST_F(ProbeTest, ACounterThatIsMissingOrStandsStillGivesNoClock) {
  m.frequency = 0;
  EXPECT_EQ(qAppGetCpuSpeed(), 0);
  m.frequency = 5;  // too coarse to divide by a tenth of it
  EXPECT_EQ(qAppGetCpuSpeed(), 0);
  m.frequency = 1000000;
  m.counter_moves = false;  // reads never advance: the probe gives up
  EXPECT_EQ(qAppGetCpuSpeed(), 0);
  EXPECT_EQ(m.restores, m.measurements);
}

TEST_F(ProbeTest, TheRecordHoldsWhatTheProbeFound) {
  m.features = 0x10 | (1u << 23);  // time stamp and MMX
  m.memory = (96ull << 20) + 1000;
  m.rates = {233000};
  QSysInfo info;
  std::memset(&info, 0x5A, sizeof info);
  EXPECT_EQ(qAppProbeSystem(&info), 0);
  EXPECT_STREQ(info.cpu_vendor, "GenuineIntel");
  EXPECT_EQ(info.cpu_class, 6);
  EXPECT_EQ(info.cpu_mhz, 233);
  EXPECT_EQ(info.flags, QSYS_FLAG_MMX);  // no 3D driver before the video layer looks
  EXPECT_EQ(info.ram_kb, 96 * 1024);
  EXPECT_EQ(info.video_kb, 0);
  EXPECT_EQ(info.sound_kb, 0);
  for (size_t i = 13; i < sizeof info.cpu_vendor; ++i) EXPECT_EQ(info.cpu_vendor[i], 0);

  m.memory = 8ull << 40;  // more KB than an int holds
  EXPECT_EQ(qAppGetPhysicalMemory(), INT32_MAX);

  EXPECT_EQ(qAppTestCpuSignature(), 1);  // 0x633 has 0x630
  m.signature = 0x623;
  EXPECT_EQ(qAppTestCpuSignature(), 0);
}

TEST_F(ProbeTest, TheThreeDDriverFlagIsTheCountOfTheVideoLayerOnceItIsInstalled) {
  EXPECT_EQ(qAppHas3DDriver(), 0);  // nothing installed: no video layer has looked
  for (int count : {0, 2}) {
    static int s_count;
    s_count = count;
    const QUtlVideoOps video = {nullptr, [] { return s_count; }};
    qUtlSetVideoOps(&video);
    QSysInfo info;
    qAppProbeSystem(&info);
    EXPECT_EQ((info.flags & QSYS_FLAG_3D_DRIVER) != 0, count > 0) << count;
  }
  qUtlSetVideoOps(nullptr);
  EXPECT_EQ(qAppHas3DDriver(), 0);
}

TEST_F(ProbeTest, GetSystemInfoCopiesTheStartUpRecordOrHandsItOut) {
  QSysInfo* record = qAppGetSystemInfo(nullptr);
  qAppProbeSystem(record);
  QSysInfo copy;
  std::memset(&copy, 0, sizeof copy);
  EXPECT_EQ(qAppGetSystemInfo(&copy), &copy);
  EXPECT_STREQ(copy.cpu_vendor, "GenuineIntel");
  EXPECT_EQ(copy.cpu_mhz, record->cpu_mhz);
  EXPECT_EQ(copy.ram_kb, record->ram_kb);
  EXPECT_EQ(qAppGetSystemInfo(nullptr), record);
}

TEST(MachineProbe, ThisMachineReportsAProcessorClockAndMemory) {
  platSysSetSource(nullptr);
  qAppResetCpuProbe();
  QSysInfo info;
  qAppProbeSystem(&info);
  EXPECT_GT(info.ram_kb, 64 * 1024);
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(std::strlen(info.cpu_vendor), 12u) << info.cpu_vendor;
  EXPECT_GE(info.cpu_class, 5);
  EXPECT_LT(info.cpu_class, 16);
  EXPECT_GT(info.cpu_mhz, 200) << info.cpu_vendor;
  EXPECT_LT(info.cpu_mhz, 10000) << info.cpu_vendor;
#endif
  EXPECT_EQ(info.video_kb, 0);
  EXPECT_EQ(info.sound_kb, 0);
}

TEST(MachineProbe, TheManualTestClockIsNotTimedAgainst) {
  platSysSetSource(nullptr);
  qAppResetCpuProbe();
  platClockSetManual(true);
  int mhz = qAppGetCpuSpeed();
  platClockSetManual(false);
  EXPECT_EQ(mhz, 0);
}

}  // namespace
