// The machine's own answers to the system probe.
#include "platform/plat_sysinfo.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/plat_time.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define KELVO_X86 1
#endif

namespace {

PlatSysSource g_machine;
// Null stands for g_machine, so platSysSource has an object to return even when no source was set.
// Atomic, because the pointer can be swapped while another thread reads it.
std::atomic<PlatSysSource*> g_source{nullptr};

}  // namespace

int PlatSysSource::cpuidSupported() {
#ifdef KELVO_X86
  return __get_cpuid_max(0, nullptr) != 0 ? 1 : 0;
#else
  return 0;
#endif
}

void PlatSysSource::cpuid(uint32_t leaf, uint32_t regs[4]) {
  // Zeroed first, so a leaf that __get_cpuid refuses, or a build for another processor, gives four
  // zeros and not old contents.
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
#ifdef KELVO_X86
  unsigned a, b, c, d;
  if (__get_cpuid(leaf, &a, &b, &c, &d)) {
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
  }
#else
  (void)leaf;
#endif
}

int PlatSysSource::divisionSetsZero() { return 0; }
int PlatSysSource::flagsHighStaySetWhenCleared() { return 0; }
int PlatSysSource::flagsHighCanBeSet() { return 1; }
int PlatSysSource::alignmentFlagToggles() { return 1; }

// Manual time moves only when it is told to, so cycles counted against it would mean nothing; 0
// reports that.
uint64_t PlatSysSource::perfFrequency() { return platClockIsManual() ? 0 : platPerfFrequency(); }

uint64_t PlatSysSource::perfCounter() { return platPerfCounter(); }

uint64_t PlatSysSource::readTimeStamp() {
#ifdef KELVO_X86
  return __rdtsc();
#else
  return 0;
#endif
}

void PlatSysSource::runTimingLoop() {
#ifdef KELVO_X86
  unsigned passes = 4000, bits = 1, scratch;
  // The scratch register is early-clobber because it is written while bits is still needed for the
  // next pass; volatile keeps the loop although its results go unused.
  asm volatile("1:\n\tbsf %2, %1\n\tdec %0\n\tjnz 1b" : "+r"(passes), "=&r"(scratch) : "r"(bits) : "cc");
#else
  for (volatile unsigned passes = 4000; passes > 0; passes = passes - 1) {
  }
#endif
}

bool PlatSysSource::raisePriority(int* saved) {
  // -1 is a valid nice value, so only errno, cleared beforehand, tells it from a failure.
  errno = 0;
  int nice_value = ::getpriority(PRIO_PROCESS, 0);
  if (nice_value == -1 && errno != 0) return false;
  *saved = nice_value;
  // Without the privilege to raise it the measurement runs at normal priority.
  ::setpriority(PRIO_PROCESS, 0, -20);
  return true;
}

void PlatSysSource::restorePriority(int saved) { ::setpriority(PRIO_PROCESS, 0, saved); }

uint64_t PlatSysSource::physicalMemory() {
  struct sysinfo si;
  if (::sysinfo(&si) != 0) return 0;
  // totalram counts units of mem_unit bytes. Widening before the product keeps it from overflowing
  // where long has 32 bits.
  return static_cast<uint64_t>(si.totalram) * (si.mem_unit ? si.mem_unit : 1);
}

PlatSysSource* platSysSource() {
  PlatSysSource* s = g_source.load();
  return s ? s : &g_machine;
}

void platSysSetSource(PlatSysSource* source) { g_source.store(source); }

std::string platUserName() {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // pw_name points into buffer, so the name must leave as a std::string copy.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      *found->pw_name)
    return found->pw_name;
  for (const char* name : {"USER", "LOGNAME"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return "";
}
