// The system probe over the platform's machine source.
#include "app/qAppSysInfo.h"

#include <climits>
#include <cstring>

#include "platform/plat_sysinfo.h"
#include "qUtil/qUtlRunning.h"

namespace {

QSysInfo g_info;
bool g_not_intel = false;

// Cycles of one pass of the timing loop, by processor class.
constexpr uint32_t kLoopCycles[12] = {0, 0, 0, 115, 47, 43, 38, 38, 38, 38, 38, 38};
constexpr uint32_t kLoopPasses = 4000;
constexpr uint32_t kFeatureTimeStamp = 0x10;
constexpr uint32_t kFeatureMmx = 1u << 23;
// A counter that stops moving must not hang the probe: after this many reads
// without reaching the wanted span the measurement is given up.
constexpr uint64_t kMaxCounterReads = 1ull << 24;

void vendorText(char out[13]) {
  uint32_t r[4];
  platSysSource()->cpuid(0, r);
  std::memcpy(out, &r[1], 4);  // EBX, EDX, ECX spell the vendor in that order
  std::memcpy(out + 4, &r[3], 4);
  std::memcpy(out + 8, &r[2], 4);
  out[12] = 0;
}

void checkVendor() {
  char vendor[13];
  vendorText(vendor);
  if (std::strcmp(vendor, "GenuineIntel") != 0) g_not_intel = true;
}

uint32_t leaf1(int reg) {
  uint32_t r[4];
  platSysSource()->cpuid(1, r);
  return r[reg];
}

// n / d rounded to nearest (a remainder of exactly half rounds down); d > 0.
uint64_t divRound(uint64_t n, uint64_t d) { return n / d + (n % d > d / 2 ? 1 : 0); }

// Counter units to microseconds; the counter runs at `freq` units a second.
uint64_t unitsToMicros(uint64_t units, uint64_t freq) { return divRound(units * 100000, freq / 10); }

QSysCpuSpeed speedOf(uint64_t cycles, uint64_t micros) {
  QSysCpuSpeed s{};
  if (micros == 0) return s;
  s.cycles = cycles;
  s.micros = micros;
  s.raw_mhz = static_cast<uint32_t>(cycles / micros);
  s.norm_mhz = static_cast<uint32_t>(divRound(cycles, micros));
  return s;
}

QSysCpuSpeed loopMethod(uint64_t cycles) {
  PlatSysSource* src = platSysSource();
  uint64_t freq = src->perfFrequency();
  if (freq < 10) return {};
  uint64_t smallest = UINT64_MAX;
  for (int i = 0; i < 10; ++i) {
    uint64_t t0 = src->perfCounter();
    src->runTimingLoop();
    uint64_t t1 = src->perfCounter();
    if (t1 - t0 < smallest) smallest = t1 - t0;
  }
  return speedOf(cycles, unitsToMicros(smallest, freq));
}

// Reads the counter, and the time stamp after each read, until `span` units
// have passed since `since`. False when the counter does not get there.
bool waitUnits(PlatSysSource* src, uint64_t since, uint64_t span, uint64_t* counter, uint64_t* stamp) {
  for (uint64_t reads = 0; reads < kMaxCounterReads; ++reads) {
    *counter = src->perfCounter();
    *stamp = src->readTimeStamp();
    if (*counter - since >= span) return true;
  }
  return false;
}

QSysCpuSpeed timeStampMethod() {
  PlatSysSource* src = platSysSource();
  uint64_t freq = src->perfFrequency();
  if (freq < 10) return {};
  uint64_t total_cycles = 0, total_micros = 0;
  uint64_t last[3] = {0, 0, 0};
  int measured = 0;
  for (int n = 1; n <= 20; ++n) {
    uint64_t t0 = src->perfCounter(), t1 = 0, s0 = 0, s1 = 0;
    int saved = 0;
    bool raised = src->raisePriority(&saved);
    bool ok = waitUnits(src, t0, 50, &t0, &s0) && waitUnits(src, t0, 1000, &t1, &s1);
    if (raised) src->restorePriority(saved);
    if (!ok) return {};
    // A stamp that ran backwards (another core's counter, after the thread
    // moved) would wrap to an absurd cycle count: that pass measures nothing.
    if (s1 < s0) continue;
    ++measured;
    uint64_t micros = unitsToMicros(t1 - t0, freq);
    uint64_t cycles = s1 - s0;
    total_cycles += cycles;
    total_micros += micros;
    last[0] = last[1];
    last[1] = last[2];
    last[2] = micros ? divRound(cycles, micros) : 0;
    if (measured >= 3) {
      int64_t sum = static_cast<int64_t>(last[0] + last[1] + last[2]);
      bool settled = true;
      for (uint64_t f : last) {
        int64_t d = 3 * static_cast<int64_t>(f) - sum;
        if (d > 3 || d < -3) settled = false;
      }
      if (settled) break;
    }
  }
  if (total_micros == 0) return {};
  QSysCpuSpeed s{};
  s.cycles = total_cycles;
  s.micros = total_micros;
  s.raw_mhz = static_cast<uint32_t>(total_cycles / total_micros);
  uint64_t tenths = total_cycles * 10 / total_micros;
  uint64_t hundredths = total_cycles * 100 / total_micros;
  if (hundredths - tenths * 10 > 5) ++tenths;
  s.norm_mhz = s.raw_mhz + (tenths - uint64_t{s.raw_mhz} * 10 >= 6 ? 1 : 0);
  return s;
}

}  // namespace

void qAppResetCpuProbe() { g_not_intel = false; }

int qAppHasCpuid() { return platSysSource()->cpuidSupported() ? 1 : 0; }

int qAppHasCpuidFlag() { return qAppHasCpuid(); }

void qAppGetCpuVendor(QSysInfo* info) {
  if (!info || !qAppHasCpuid()) return;
  char vendor[13];
  vendorText(vendor);
  std::memset(info->cpu_vendor, 0, sizeof info->cpu_vendor);
  std::memcpy(info->cpu_vendor, vendor, sizeof vendor);
}

int qAppGetCpuClass() {
  PlatSysSource* src = platSysSource();
  int cls;
  if (qAppHasCpuid()) {
    checkVendor();
    cls = static_cast<int>((leaf1(0) >> 8) & 0xF);
  } else {
    if (src->divisionSetsZero()) g_not_intel = true;
    if (src->flagsHighStaySetWhenCleared())
      cls = 0;
    else if (!src->flagsHighCanBeSet())
      cls = 2;
    else if (!src->alignmentFlagToggles())
      cls = 3;
    else
      cls = 4;
  }
  return cls | (g_not_intel ? QSYS_CLASS_NOT_INTEL : 0);
}

int qAppGetCpuFamily() { return qAppGetCpuClass() & 0x7FFF; }

uint32_t qAppGetCpuFeatures() {
  if (!qAppHasCpuid()) return 0;
  checkVendor();
  return leaf1(3);
}

int qAppHasMmx() { return (qAppHasCpuid() && (leaf1(3) & kFeatureMmx)) ? 1 : 0; }

int qAppGetMmxFlag() { return qAppHasMmx(); }

int qAppTestCpuSignature() { return (qAppHasCpuid() && (leaf1(0) & 0x630) == 0x630) ? 1 : 0; }

QSysCpuSpeed qAppMeasureCpuSpeed(int clocks) {
  int cls = qAppGetCpuClass();
  uint32_t features = qAppGetCpuFeatures();
  bool time_stamp = (features & kFeatureTimeStamp) && clocks == 0;
  // The loop's cycle counts are Intel's; the time-stamp counter counts cycles
  // on any vendor's processor.
  if ((cls & QSYS_CLASS_NOT_INTEL) && !time_stamp) return {};
  if (time_stamp) return timeStampMethod();
  int family = cls & 0x7FFF;
  uint64_t cycles;
  if (clocks <= 0) {
    if (family >= 12) return {};
    cycles = uint64_t{kLoopCycles[family]} * kLoopPasses;
  } else if (clocks <= 150) {
    cycles = static_cast<uint64_t>(clocks) * kLoopPasses;
  } else {
    return {};
  }
  if (family < 3) return {};
  return loopMethod(cycles);
}

int qAppGetCpuSpeed() { return static_cast<int>(qAppMeasureCpuSpeed(0).norm_mhz); }

// The video layer sits above the probe: its count arrives through the table it installs.
int qAppHas3DDriver() {
  const QUtlVideoOps* video = qUtlGetVideoOps();
  return (video->driver_count && video->driver_count() > 0) ? 1 : 0;
}

int qAppGetPhysicalMemory() {
  uint64_t kb = platSysSource()->physicalMemory() / 1024;
  return kb > INT32_MAX ? INT32_MAX : static_cast<int>(kb);
}

int qAppProbeSystem(QSysInfo* info) {
  if (!info) return 0;
  std::memset(info, 0, sizeof *info);
  qAppResetCpuProbe();
  qAppGetCpuVendor(info);
  info->cpu_class = qAppGetCpuFamily();
  info->cpu_mhz = qAppGetCpuSpeed();
  if (qAppGetMmxFlag()) info->flags |= QSYS_FLAG_MMX;
  info->ram_kb = qAppGetPhysicalMemory();
  if (qAppHas3DDriver()) info->flags |= QSYS_FLAG_3D_DRIVER;
  // The sound layer mixes in software: there is no sound-card memory to count.
  info->sound_kb = 0;
  return 0;
}

QSysInfo* qAppGetSystemInfo(QSysInfo* out) {
  if (!out) return &g_info;
  *out = g_info;
  return out;
}
