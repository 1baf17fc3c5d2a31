// The detail rules of "detail.qrd": per key, a list of (condition value)
// pairs tried in order against the machine the system probe found.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/qAppSysInfo.h"
#include "game/settings/Settings.h"
#include "qReader/qRdr.h"

namespace {

struct Symbol {
  const char* name;
  int value;
};

constexpr Symbol kSymbols[] = {
    {"TRUE", 1},
    {"FALSE", 0},
    {"HIGH", 0},
    {"MEDIUM", 1},
    {"LOW", 2},
    {"CPU_CLASS_8086", 0},
    {"CPU_CLASS_80286", 2},  // the probe's class for a 286 (there is no 1)
    {"CPU_CLASS_80386", 3},
    {"CPU_CLASS_80486", 4},
    {"CPU_CLASS_PENTIUM", 5},
    {"CPU_CLASS_PENTIUM_PRO", 6},
    {"CPU_CLASS_PENTIUM_NEWER", 7},
    {"TEXMEM_MAX", 0},
    {"TEXMEM_8MB", 1},
    {"TEXMEM_6MB", 2},
    {"TEXMEM_4MB", 3},
    {"TEXMEM_2MB", 4},
    {"QVID_320x240x16", 3},
    {"QVID_640x480x16", 5},
    {"QVID_800x600x16", 6},
    {"QVID_1024x768x16", 7},
};

// Elements of a list node, its count word excluded; 0 for anything else.
int items(const QRdrNode* node) {
  if (!node || node->type != QRDR_LIST || !node->value.list) return 0;
  int n = node->value.list[0].value.i;
  return n > 1 ? n - 1 : 0;
}

const QRdrNode* item(const QRdrNode* list, int i) { return &list->value.list[i]; }

bool isText(const QRdrNode* node, const char* text) {
  return node && node->type == QRDR_STRING && node->value.text && std::strcmp(node->value.text, text) == 0;
}

int machineValue(const QRdrNode* name, const QSysInfo& machine) {
  if (isText(name, "CPU_CLASS")) return machine.cpu_class;
  if (isText(name, "CPU_MHZ")) return machine.cpu_mhz;
  if (isText(name, "VIDEO_KB")) return machine.video_kb;
  if (isText(name, "RAM_KB")) return machine.ram_kb;
  if (isText(name, "HW_ACCEL")) return (machine.flags & QSYS_FLAG_3D_DRIVER) ? 1 : 0;
  return 0;
}

// DEFAULT, or (NAME OP NUMBER); anything else does not hold.
bool holds(const QRdrNode* condition, const QSysInfo& machine) {
  if (isText(condition, "DEFAULT")) return true;
  if (items(condition) != 3) return false;
  const QRdrNode* op = item(condition, 2);
  if (!op || op->type != QRDR_STRING || !op->value.text) return false;
  const int64_t value = machineValue(item(condition, 1), machine);
  const int64_t number = DetailValueAsInt(item(condition, 3));
  const char* o = op->value.text;
  if (std::strcmp(o, "==") == 0) return value == number;
  if (std::strcmp(o, "!=") == 0) return value != number;
  if (std::strcmp(o, "<") == 0) return value < number;
  if (std::strcmp(o, ">") == 0) return value > number;
  if (std::strcmp(o, "<=") == 0) return value <= number;
  if (std::strcmp(o, ">=") == 0) return value >= number;
  // Within 2% of the machine's value: a clock measured at 197 MHz is a 200.
  if (std::strcmp(o, "~=") == 0) return static_cast<double>(std::llabs(value - number)) < 0.02 * static_cast<double>(value);
  return false;
}

}  // namespace

int DetailValueAsInt(const QRdrNode* value) {
  if (!value) return 0;
  if (value->type == QRDR_INT) return value->value.i;
  if (value->type == QRDR_FLOAT) {
    // Toward zero; a value no int holds (or NaN) would be undefined to convert.
    const float f = value->value.f;
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int>(f);
  }
  if (value->type == QRDR_STRING && value->value.text) {
    for (const Symbol& s : kSymbols)
      if (std::strcmp(s.name, value->value.text) == 0) return s.value;
  }
  return 0;
}

int DetailLookup(QRdrNode* tree, const QSysInfo& machine, const char* key, int fallback) {
  if (!tree || !key) return fallback;
  const QRdrNode* pairs = qRdrFindKey(tree, key);
  const int n = items(pairs);
  for (int i = 1; i <= n; ++i) {
    const QRdrNode* pair = item(pairs, i);
    if (items(pair) != 2) continue;  // not a (condition value) pair
    if (holds(item(pair, 1), machine)) return DetailValueAsInt(item(pair, 2));
  }
  return fallback;
}
