// The HUD layout lint: the demo layout passes; layouts whose lookups reach
// the wrong block are caught, each with the path of the block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud_fixture.h"
#include "tools/qrd/qrd_hudlint.h"

namespace {

// Runs layout texts through the HUD layout lint and checks what it reports. A text is compiled to
// bytes, read back into a tree of nodes and linted there, so the lint sees the layout in its
// compiled form. The demo layout must give no problem, while each case of the table holds one
// mistake and must name the block where it lies.
std::vector<std::string> lint(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(qrdCompile(text, "hud_v2.qrd", &bytes, &error)) << error;
  QRdrNode root{};
  EXPECT_GT(qRdrRead(bytes, &root), 0);
  std::vector<std::string> problems;
  const bool clean = qrdLintHudLayout(&root, &problems);
  // The return value and the list must tell the same story.
  EXPECT_EQ(clean, problems.empty());
  // The problems are strings of their own, so they outlive the tree freed here.
  qRdrFreeNode(&root);
  return problems;
}

TEST(HudLayoutLintTest, TheDemoLayoutPasses) {
  const std::vector<std::string> problems = lint(HudTest::DemoLayoutText());
  std::string all;
  // Joined into one text so that a failure prints the whole list at once.
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

struct LintCase {
  const char* name;
  const char* text;
  const char* problem;  // part of the one problem expected
};

class HudLayoutLintCases : public ::testing::TestWithParam<LintCase> {};

TEST_P(HudLayoutLintCases, ALookupThatReachesTheWrongBlockIsReported) {
  const std::vector<std::string> problems = lint(GetParam().text);
  // Stops the test here, since the first problem is read next.
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems[0].find(GetParam().problem), std::string::npos) << problems[0];
}

// The first four mistakes come from a search that also goes into inner blocks and takes the first
// match. In the first case the ALTITUDE lamp stands before the ALTITUDE instrument, so a search
// for the instrument would end at the lamp. A plain text equal to a key counts as a match too. The
// other cases are names that nothing reads and a section that is a number.
INSTANTIATE_TEST_SUITE_P(
    Layouts, HudLayoutLintCases,
    ::testing::Values(
        LintCase{"lamp_before_the_instrument",
                 "{ THIRD_PERSON { IDIOTS { ALTITUDE { POSITION { 1 2 } } } ALTITUDE { ALT1 { 3 4 } } } }",
                 "THIRD_PERSON: \"ALTITUDE\" is found earlier"},
        LintCase{"instrument_only_inside_another",
                 "{ VIRTUAL_COCKPIT { IDIOTS { ALTITUDE { POSITION { 1 2 } } } } }",
                 "VIRTUAL_COCKPIT: \"ALTITUDE\" is found inside another block"},
        LintCase{"own_key_after_an_inner_block",
                 "{ ALERT { MR { POSITION { 4 4 } } POSITION { 1 2 } } }", "ALERT: \"POSITION\""},
        LintCase{"text_equal_to_a_key", "{ ALERT { SOUND_NAME \"POSITION\" POSITION { 1 2 } } }",
                 "ALERT: \"POSITION\""},
        LintCase{"mode_block_of_an_inner_block",
                 "{ COMMON { MFD { PAGE { HR { POSITION { 1 2 } } } } } }", "COMMON/MFD: \"HR\" is found inside another block"},
        LintCase{"misspelt_instrument", "{ COMMON { ALTITUDES { } } }", "\"ALTITUDES\" is never read"},
        LintCase{"unknown_colour", "{ HUD_COMMON { LIGHT_HUD_NORMAL { 1 2 3 } } }", "never read"},
        LintCase{"section_that_is_not_a_block", "{ COMMON 5 }", "COMMON: is not a block"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
