// What the system probe asks of the machine: the processor's identification
// instruction, its flag-register behaviour, its time-stamp counter, a counter
// to time it against, and the physical memory. The probe reads everything
// through one source object, so tests can stand in any processor and clock.
#pragma once
#include <cstdint>
#include <string>

class PlatSysSource {
 public:
  virtual ~PlatSysSource() = default;

  // 1 when the identification flag (bit 21 of EFLAGS) can be toggled, that is
  // when the processor has CPUID.
  virtual int cpuidSupported();
  // EAX, EBX, ECX, EDX of a CPUID leaf; all zero for a leaf above the highest.
  virtual void cpuid(uint32_t leaf, uint32_t regs[4]);

  // The flag tests that tell processors without CPUID apart. This machine has
  // CPUID, so its answers are those of an Intel 80486.
  virtual int divisionSetsZero();          // zero flag after dividing 0x5555 by 2
  virtual int flagsHighStaySetWhenCleared();  // FLAGS bits 12-15 (8086)
  virtual int flagsHighCanBeSet();            // FLAGS bits 12-15 (80286 cannot)
  virtual int alignmentFlagToggles();         // EFLAGS bit 18 (80386 cannot)

  // A counter of perfFrequency() units per second; frequency 0 when there is
  // no counter to time against (the manual test clock is not one).
  virtual uint64_t perfFrequency();
  virtual uint64_t perfCounter();
  virtual uint64_t readTimeStamp();
  // The fixed timing loop: 4000 passes of a bit scan, a decrement and a jump.
  virtual void runTimingLoop();
  // Raises the calling thread for a measurement; false when its priority
  // cannot be read (then nothing is changed and nothing is restored).
  virtual bool raisePriority(int* saved);
  virtual void restorePriority(int saved);

  // Total physical memory in bytes; 0 when unknown.
  virtual uint64_t physicalMemory();
};

// The source in use: the machine's own unless a test set another.
PlatSysSource* platSysSource();
// Null goes back to the machine's source. The caller keeps ownership.
void platSysSetSource(PlatSysSource* source);

// The name of the account the program runs under (its password entry, else
// USER or LOGNAME); "" when there is none.
std::string platUserName();
