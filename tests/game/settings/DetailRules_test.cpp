// The detail rules: the first pair whose condition holds on the machine gives
// the value; a pair or condition that is not well formed never holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/qAppSysInfo.h"
#include "game/settings/Settings.h"
#include "qReader/qRdr.h"
#include "tools/qrd/qrd_text.h"

namespace {

// Each row of a table turns a short detail text into a reader tree and asks DetailLookup what
// "Key" gives on the row's machine. The text is compiled by treeOf and read back as the program's
// own reader would, while machineOf turns the row's few numbers into a QSysInfo. The lookup gets
// both together with the fallback 7. The last test covers the calls that have no tree, no such key
// or no key at all.
struct Machine {
  int cpu_class, cpu_mhz, ram_kb;
  uint32_t flags;
};

// No entry in the table names 7 as a value, so an expected 7 means that no pair held.
struct Rule {
  const char* what;
  const char* entry;  // the value of the key "Key"
  Machine machine;
  int expected;       // with the fallback 7
};

// 16 GiB counted in KB is 16777216. The 3D driver flag is absent, so HW_ACCEL reads 0 here.
constexpr Machine kToday{6, 3000, 16 * 1024 * 1024, QSYS_FLAG_MMX};

// Every kind of malformed entry, pair and condition, and the comparisons.
const Rule kRules[] = {
    {"NearHoldsWithinTwoPercent", "{ { { CPU_MHZ \"~=\" 200 } 1 } }", {5, 197, 0, 0}, 1},
    {"NearFailsOutsideTwoPercent", "{ { { CPU_MHZ \"~=\" 200 } 1 } }", {5, 196, 0, 0}, 7},
    {"NearNeverHoldsForAZeroValue", "{ { { CPU_MHZ \"~=\" 0 } 1 } }", {5, 0, 0, 0}, 7},
    {"SmallMemoryIsLow", "{ { { RAM_KB \"<\" 16384 } LOW } }", {5, 100, 8192, 0}, 2},
    {"LessThanComparesTheMachineWithTheNumber", "{ { { RAM_KB \"<\" 16384 } LOW } }", {5, 100, 16384, 0}, 7},
    {"AFloatValueIsTruncated", "{ { DEFAULT 1.9 } }", kToday, 1},
    {"ANegativeFloatIsTruncatedTowardZero", "{ { DEFAULT -1.9 } }", kToday, -1},
    {"AHugeFloatIsHeldToTheIntRange", "{ { DEFAULT 1e20 } }", kToday, 2147483647},
    {"ANotANumberFloatIsZero", "{ { DEFAULT float(0x7FC00000) } }", kToday, 0},
    {"TheTwoEightySixIsClassTwo", "{ { DEFAULT CPU_CLASS_80286 } }", kToday, 2},
    {"AClassComparesWithItsSymbol", "{ { { CPU_CLASS \">=\" CPU_CLASS_PENTIUM_PRO } 1 } }", kToday, 1},
    {"DefaultAfterAFailingPair", "{ { { CPU_MHZ \"<\" 100 } 3 } { DEFAULT 4 } }", kToday, 4},
    {"TheFirstHoldingPairWins", "{ { { CPU_MHZ \">\" 100 } 3 } { DEFAULT 4 } }", kToday, 3},
    {"MalformedPairsAreSkipped", "{ 5 { 1 } { DEFAULT 2 3 } { { RAM_KB \"<\" } 3 } { DEFAULT 4 } }", kToday, 4},
    {"AConditionOfFourItemsDoesNotHold", "{ { { RAM_KB \">\" 1 2 } 3 } }", kToday, 7},
    {"AnUnknownOperatorDoesNotHold", "{ { { RAM_KB \"=<\" 99999999 } 3 } }", kToday, 7},
    {"AnOperatorThatIsNotATextDoesNotHold", "{ { { RAM_KB 5 1 } 3 } }", kToday, 7},
    {"AnUnknownNameIsZero", "{ { { GPU_MHZ \"==\" 0 } 6 } }", kToday, 6},
    {"NamesAreCaseSensitive", "{ { { ram_kb \">\" 0 } 6 } }", kToday, 7},
    {"AnUnknownSymbolIsZero", "{ { DEFAULT MAXIMUM } }", kToday, 0},
    {"AListValueIsZero", "{ { DEFAULT { 5 } } }", kToday, 0},
    {"ADefaultOfOtherCaseDoesNotHold", "{ { default 5 } }", kToday, 7},
    {"HardwareFollowsTheDriverFlag", "{ { { HW_ACCEL \"==\" 1 } 1 } }", {6, 3000, 1, QSYS_FLAG_3D_DRIVER}, 1},
    {"NoDriverFlagIsNoHardware", "{ { { HW_ACCEL \"==\" 0 } 1 } }", kToday, 1},
    {"VideoMemoryIsTheUnfilledWord", "{ { { VIDEO_KB \"==\" 0 } 1 } }", kToday, 1},
    {"ANumberThatIsAFloatIsTruncated", "{ { { RAM_KB \"<=\" 8192.9 } 1 } }", {5, 1, 8192, 0}, 1},
    {"AnEntryThatIsNoListGivesTheFallback", "5", kToday, 7},
    {"AnEmptyEntryGivesTheFallback", "{ }", kToday, 7},
};

// gtest finds this by the argument's type, so it has to share Rule's namespace. A failure then
// shows the entry's text.
void PrintTo(const Rule& r, std::ostream* os) { *os << r.entry; }

class DetailRule : public ::testing::TestWithParam<Rule> {};

// The caller owns the tree and releases it with qRdrFree. The checks are EXPECT because ASSERT
// needs a function that returns nothing, so a text that fails to compile still goes on to the
// read.
QRdrNode* treeOf(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(qrdCompile(text, "detail.qrd", &bytes, &error)) << error;
  QRdrNode* tree = qRdrNodeNew(0, 1);
  EXPECT_GT(qRdrRead(bytes, tree), 0);
  return tree;
}

// Fields that a row does not name stay zero.
QSysInfo machineOf(const Machine& m) {
  QSysInfo info{};
  info.cpu_class = m.cpu_class;
  info.cpu_mhz = m.cpu_mhz;
  info.ram_kb = m.ram_kb;
  info.flags = m.flags;
  return info;
}

TEST_P(DetailRule, GivesTheValueOfTheFirstPairThatHolds) {
  const Rule& r = GetParam();
  // "Other" stands first and would give 9, so a lookup that took the first entry instead of the
  // named one would show.
  QRdrNode* tree = treeOf(std::string("{ Other { { DEFAULT 9 } } Key ") + r.entry + " }");
  // With "~=" 200, a clock of 197 (off by 3) holds and gives 1, while 196 (off by 4) gives the
  // fallback 7.
  EXPECT_EQ(DetailLookup(tree, machineOf(r.machine), "Key", 7), r.expected) << r.entry;
  qRdrFree(tree);
}

INSTANTIATE_TEST_SUITE_P(Rules, DetailRule, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<Rule>& info) { return std::string(info.param.what); });

TEST(DetailLookup, AMissingTreeOrKeyGivesTheFallback) {
  const QSysInfo machine = machineOf(kToday);
  EXPECT_EQ(DetailLookup(nullptr, machine, "Key", 3), 3);
  QRdrNode* tree = treeOf("{ Key { { DEFAULT 1 } } }");
  EXPECT_EQ(DetailLookup(tree, machine, "Other", 3), 3);
  EXPECT_EQ(DetailLookup(tree, machine, nullptr, 3), 3);
  // A value that is not there reads as 0, not as a fallback.
  EXPECT_EQ(DetailValueAsInt(nullptr), 0);
  qRdrFree(tree);
}

}  // namespace
