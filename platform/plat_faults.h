// Fault injection and call counts for the stand-in devices (DirectDraw,
// DirectSound, DirectInput, MCI), by operation. `Op` is the device's enum class of
// operations, ending in `Count`. Not locked: a device that locks its calls
// takes the same lock around these.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

template <typename Op>
class PlatFaults {
 public:
  // At the start of each call of op: counts it and returns the failure due
  // now, or 0 (every device's success code).
  int32_t Enter(Op op) {
    size_t i = static_cast<size_t>(op);
    ++calls_[i];
    Fault& f = faults_[i];
    if (f.times <= 0) return 0;
    --f.times;
    return f.result;
  }
  // The next `times` calls of op fail with result.
  void Inject(Op op, int32_t result, int times) { faults_[static_cast<size_t>(op)] = Fault{result, times}; }
  void Clear() { faults_ = {}; }
  // Calls of op since the last ResetCalls, failed ones included.
  int Calls(Op op) const { return calls_[static_cast<size_t>(op)]; }
  void ResetCalls() { calls_ = {}; }

 private:
  struct Fault {
    int32_t result = 0;
    int times = 0;
  };
  std::array<Fault, static_cast<size_t>(Op::Count)> faults_{};
  std::array<int, static_cast<size_t>(Op::Count)> calls_{};
};
