// The system probe: processor, clock and memory, read once at start into one
// record that the game's detail rules choose their defaults from.
#pragma once
#include <cstdint>

struct QSysInfo {
  char cpu_vendor[16];  // CPUID leaf-0 vendor text; empty without CPUID
  int32_t cpu_class;    // 0 8086, 2 80286, 3 80386, 4 80486, else the CPUID family
  int32_t cpu_mhz;      // measured clock; 0 when it could not be measured
  uint32_t flags;       // QSYS_FLAG_...
  int32_t ram_kb;       // total physical memory
  int32_t video_kb;     // never filled
  int32_t sound_kb;     // sound-card memory; no such memory here, always 0
};

enum : uint32_t {
  QSYS_FLAG_MMX = 0x01,
  QSYS_FLAG_3D_DRIVER = 0x40  // the video layer had counted a Direct3D driver when the probe ran
};

// Bit of qAppGetCpuClass's result: the vendor is not "GenuineIntel".
enum : int { QSYS_CLASS_NOT_INTEL = 0x8000 };

// One clock measurement. Frequencies are in MHz.
struct QSysCpuSpeed {
  uint64_t cycles;
  uint64_t micros;
  uint32_t raw_mhz;    // cycles / micros, truncated
  uint32_t norm_mhz;   // rounded: the value the probe keeps
};

// Fills the record: vendor, class, clock, MMX flag, memory, 3D-driver flag,
// sound memory. Returns 0; a step that cannot be done leaves its field 0.
int qAppProbeSystem(QSysInfo* info);
// Copies the record filled at start to out and returns out; with out null,
// returns the record itself.
QSysInfo* qAppGetSystemInfo(QSysInfo* out);

void qAppGetCpuVendor(QSysInfo* info);
// The processor class without the non-Intel bit.
int qAppGetCpuFamily();
int qAppGetCpuSpeed();
int qAppGetMmxFlag();
int qAppHasMmx();
int qAppHas3DDriver();
// Total physical memory in KB (at most INT32_MAX).
int qAppGetPhysicalMemory();
// 1 when the leaf-1 signature has every bit of 0x630 set.
int qAppTestCpuSignature();
int qAppHasCpuid();
int qAppHasCpuidFlag();
// The class in the low bits, QSYS_CLASS_NOT_INTEL when the vendor differs.
int qAppGetCpuClass();
// EDX of CPUID leaf 1; 0 without CPUID.
uint32_t qAppGetCpuFeatures();
// clocks 0 (what the program passes): timed with the time-stamp counter when
// there is one, else by the loop with the table's cycles for the class (also
// for clocks below 0). clocks 1 to 150: the loop, taking that many cycles a pass.
QSysCpuSpeed qAppMeasureCpuSpeed(int clocks);

// Forgets the sticky non-Intel finding (for a new source in tests).
void qAppResetCpuProbe();
