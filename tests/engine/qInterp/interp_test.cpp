// The interpreter on text scripts: splitting, the handler chain, built-in
// words, conditions, macros, argument readers, source and malformed input.
#include <sys/stat.h>

#include <cstring>

#include "interp_fixture.h"
#include "qClass/kwNode.h"

namespace {

// The tokens point into the buffer, so the text is copied to a writable one, terminator included,
// and the tokens are turned into strings before the buffer goes away.
std::vector<std::string> Split(const char* text) {
  std::vector<char> buf(text, text + std::strlen(text) + 1);
  char* tokens[QINTERP_MAX_TOKENS];
  int n = qInterpTokenize(buf.data(), tokens, QINTERP_MAX_TOKENS, nullptr);
  return std::vector<std::string>(tokens, tokens + n);
}

using Tokens = std::vector<std::string>;

// A comma at the end of a line adds no empty token, unlike one between two words, and a # ends the
// line even in the middle of a word, so "a#b" leaves "a".
TEST(InterpTokenize, SeparatorsCommentsAndEmptyTokensSplitAsTheLineRules) {
  struct Case {
    const char* line;
    Tokens want;
  } cases[] = {
      {"Key a b\n", {"Key", "a", "b"}},
      {"Key a, b\n", {"Key", "a", "b"}},     // comma then blank: one separator
      {"Key a,,b\n", {"Key", "a", "", "b"}},  // two commas: an empty token
      {"Key a ,b\n", {"Key", "a", "", "b"}},  // blank then comma: an empty token
      {"Key\ta\t\tb", {"Key", "a", "b"}},
      {"   Key a", {"Key", "a"}},
      {"Key a # b c\n", {"Key", "a"}},
      {"Key a#b\n", {"Key", "a"}},
      {"Key a   \n", {"Key", "a"}},
      {"Key a,\n", {"Key", "a"}},
      {"# only a comment\n", {}},
      {"   \n", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.want) << c.line;
}

// The keyword counts towards the sixteen: of 21 tokens, K and a1 to a15 stay and a16 to a20 are
// lost. The last argument is a flag, not a count, so it is 1 for five lost tokens.
TEST(InterpTokenize, TokensBeyondSixteenAreDroppedAndFlagged) {
  std::string line = "K";
  for (int i = 1; i <= 20; ++i) line += " a" + std::to_string(i);
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back('\0');
  char* tokens[QINTERP_MAX_TOKENS];
  int dropped = 0;
  EXPECT_EQ(qInterpTokenize(buf.data(), tokens, QINTERP_MAX_TOKENS, &dropped), 16);
  EXPECT_EQ(dropped, 1);
  EXPECT_STREQ(tokens[15], "a15");
}

TEST_F(InterpTest, PrintTreeGivesEachNodeItsIndentAndTakesChildrenInLinkOrder) {
  // The empty braces zero the nodes, so a1 and b have a child count of 0 and end the recursion.
  Node root{}, a{}, a1{}, b{};
  std::strcpy(root.desc, "root");
  std::strcpy(a.desc, "a");
  std::strcpy(a1.desc, "a1");
  std::strcpy(b.desc, "b");
  Node* root_children[] = {&a, &b};
  Node* a_children[] = {&a1};
  root.children = root_children;
  root.child_count = 2;
  a.children = a_children;
  a.child_count = 1;
  RecordingInterp in;
  // Each level adds 2 to the indent: root gets 2, a and b get 4, a1 gets 6. The nodes follow one
  // another without a line break, and a goes down to a1 before b is printed.
  in.PrintTree(&root, 2);
  // "%*s%s": the indent is a field width, so even 0 gives one blank.
  EXPECT_EQ(g_printed, "  root    a      a1    b");
  g_printed.clear();
  in.PrintTree(&b, 0);
  in.PrintTree(nullptr, 4);
  EXPECT_EQ(g_printed, " b");
}

TEST_F(InterpTest, CommentAndEmptyLinesReachNoHandlerAndPrintNothing) {
  RecordingInterp in;
  EXPECT_EQ(RunText(in, "# header\n\n   \n\t# indented comment\n"), 1);
  EXPECT_TRUE(in.first.empty());
  EXPECT_EQ(g_printed, "");
}

TEST_F(InterpTest, ALineNoHandlerKnowsPrintsBadCommandWithTheLine) {
  RecordingInterp in;
  RunText(in, "Nonsense 1 2\nEcho hi\n");
  EXPECT_EQ(g_printed, "BadCommand (Nonsense): Nonsense 1 2\n");
  // Each handler reads the arguments from the first one.
  EXPECT_EQ(in.first, (Tokens{"Nonsense|1|2", "Echo|hi"}));
  // HandleCommand has read both arguments of Nonsense, yet the last handler still finds one, so
  // the reader is rewound between them. Echo returned 0, which ends the chain before the last
  // handler.
  EXPECT_EQ(in.last_args, (Tokens{"arg"}));
}

TEST_F(InterpTest, AHostHandlerThatCountsNoMissSuppressesBadCommand) {
  RecordingInterp in;
  // The handler now returns 1 without calling the base class. The line still goes on to the last
  // handler, but the miss is not counted and so no message appears.
  in.count_misses = false;
  RunText(in, "Nonsense 1\n");
  EXPECT_EQ(g_printed, "");
  EXPECT_EQ(in.last_args.size(), 1u);
}

TEST_F(InterpTest, AHandlerErrorCallsOnErrorAndTheScriptGoesOn) {
  RecordingInterp in;
  RunText(in, "Fail\nEcho after\n");
  // Fail returns 0 like a handled line; it is ReportError that leads to OnError, once and with the
  // keyword.
  EXPECT_EQ(in.errors, (Tokens{"Fail"}));
  EXPECT_EQ(in.first.back(), "Echo|after");
  EXPECT_EQ(in.error_flag, 0);  // cleared by the next line
}

TEST_F(InterpTest, CrLfLinesAndALastLineWithoutNewlineRun) {
  RecordingInterp in;
  RunText(in, "Echo a\r\nEcho b\r\nEcho c");
  // A carriage return left in place would show up here as part of the argument.
  EXPECT_EQ(in.first, (Tokens{"Echo|a", "Echo|b", "Echo|c"}));
}

TEST_F(InterpTest, ANulCharacterEndsALine) {
  RecordingInterp in;
  // The length is given because a string built from the literal alone would stop at the zero: 6
  // characters, the zero, 6 more and the newline make 14.
  RunText(in, std::string("Echo a\0Echo b\n", 14));
  EXPECT_EQ(in.first, (Tokens{"Echo|a", "Echo|b"}));
}

TEST_F(InterpTest, AnOverlongLineIsCutAndReportedWithFileAndLine) {
  RecordingInterp in;
  std::string longline = "Echo " + std::string(2000, 'x') + "\n";
  RunText(in, "Echo first\n" + longline + "Echo next\n");
  ASSERT_EQ(in.first.size(), 3u);
  // The cut line keeps 1023 characters, 5 of them "Echo ", which leaves 1018 x. The rest is thrown
  // away up to the newline; otherwise it would run as a line of its own before "Echo next".
  EXPECT_EQ(in.first[1].size(), std::string("Echo|").size() + 1023 - 5);
  EXPECT_EQ(in.first[2], "Echo|next");
  EXPECT_NE(g_printed.find("s.kw(line 2): line longer than 1023 characters"), std::string::npos) << g_printed;
}

TEST_F(InterpTest, ALineOfTooManyTokensKeepsSixteenAndSaysSo) {
  RecordingInterp in;
  std::string line = "Echo";
  for (int i = 1; i <= 17; ++i) line += " " + std::to_string(i);
  RunText(in, line + "\n");
  ASSERT_EQ(in.first.size(), 1u);
  // The line has 18 tokens; the keyword and 15 arguments remain, and it still runs despite the
  // message.
  EXPECT_EQ(in.first[0], "Echo|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15");
  EXPECT_NE(g_printed.find("s.kw(line 1): more than 16 tokens"), std::string::npos) << g_printed;
}

TEST_F(InterpTest, ConditionsNeedTheExactValueTrue) {
  RecordingInterp in;
  RunText(in,
          "set A TRUE\n"
          "ifdef A || B\nEcho or\nendif\n"
          "set A true\n"
          "ifdef A\nEcho lower\nendif\n"
          "set A FALSE\n"
          "ifdef A\nEcho false\nendif\n"
          "ifndef A\nEcho notdef\nendif\n");
  // ifndef is the plain opposite of ifdef: A exists with the value FALSE, so ifdef skips and
  // ifndef runs. The lower-case "true" counts as false too.
  EXPECT_EQ(in.first, (Tokens{"Echo|or", "Echo|notdef"}));
}

TEST_F(InterpTest, OperatorsCombineStrictlyLeftToRight) {
  RecordingInterp in;
  // Define stores the value TRUE, the one that conditions accept.
  in.Define("A");
  // (A || B) && C with only A defined: false; with precedence it would be true.
  RunText(in,
          "ifdef A || B && C\nEcho skipped\nendif\n"
          "ifdef C && B || A\nEcho runs\nendif\n"
          "ifdef A||B\nEcho joined\nendif\n"  // one operand named "A||B"
          "ifdef A ||\nEcho trailing\nendif\n"
          "ifdef A junk && C\nEcho stops\nendif\n"
          "ifdef\nEcho none\nendif\n");
  // C && B || A is (false && false) || true, so it runs. An operator with nothing after it leaves
  // the result as it was, and a word that is no operator ends the condition, so "A junk && C" is
  // just A. An ifdef without a name is false.
  EXPECT_EQ(in.first, (Tokens{"Echo|runs", "Echo|trailing", "Echo|stops"}));
}

TEST_F(InterpTest, TheFirstEndifEndsASkipAndAStrayEndifIsSilent) {
  RecordingInterp in;
  // The skip started by U does not count the ifdef inside it, so the first endif ends it and "Echo
  // seen" runs; the second is then a stray. "endifs" reaches no handler either, so it is taken as
  // an endif.
  RunText(in,
          "endif\n"
          "ifdef U\nifdef V\nendif\nEcho seen\nendif\n"
          "endifs\n");
  EXPECT_EQ(in.first, (Tokens{"Echo|seen"}));
  EXPECT_EQ(in.skip_depth, 0);
  EXPECT_EQ(g_printed, "");
}

TEST_F(InterpTest, MacroExpansionReplacesPairsOnlyInArguments) {
  RecordingInterp in;
  in.SetMacro("DIR", "worlds");
  in.SetMacro("Echo", "NotTheKeyword");
  // An unknown name between two percent signs becomes nothing, while a single sign stays. Each
  // argument is expanded by itself: across the blank, the signs in "50% a%DIR" would otherwise
  // form a pair.
  RunText(in,
          "Echo %DIR%\\a.kw\n"
          "Echo x%NONE%y\n"
          "Echo 50% a%DIR\n"
          "Echo %Echo%\n");
  EXPECT_EQ(in.first, (Tokens{"Echo|worlds\\a.kw", "Echo|xy", "Echo|50%|a%DIR", "Echo|NotTheKeyword"}));
}

TEST_F(InterpTest, SetWithMacrosInBothArgumentsKeepsTheName) {
  RecordingInterp in;
  in.SetMacro("N", "NAME");
  in.SetMacro("V", "VALUE");
  // Both expanded texts are needed at once, so the second must not overwrite the first; in a
  // shared buffer the macro would be stored under the name VALUE.
  RunText(in, "set %N% %V%\n");
  ASSERT_NE(in.FindMacro("NAME"), nullptr);
  EXPECT_STREQ(in.FindMacro("NAME"), "VALUE");
}

TEST_F(InterpTest, AnExpansionLongerThanItsBufferIsCut) {
  RecordingInterp in;
  in.SetMacro("BIG", std::string(900, 'b').c_str());
  std::string long_name = std::string(100, 'n');
  in.SetMacro(long_name.substr(0, 63).c_str(), "short");
  RunText(in, "Echo %BIG%%BIG%%BIG%\nEcho %" + long_name + "%\n");
  ASSERT_EQ(in.first.size(), 2u);
  // Three times 900 characters make 2700, of which the first 1023 are kept.
  EXPECT_EQ(in.first[0], "Echo|" + std::string(1023, 'b'));
  EXPECT_EQ(in.first[1], "Echo|short");  // names count by their first 63 characters
}

TEST_F(InterpTest, ArgumentReadersConvertAndFallBack) {
  struct Probe : RecordingInterp {
    int HandleCommand(const char*) override {
      // Each call takes the next argument, so the order of these calls must match the order of the
      // words in the line below.
      i1 = NextArgInt(-1);
      i2 = NextArgInt(-1);
      f = NextArgFloat(-1.0f);
      b1 = NextArgBool(-1);
      b2 = NextArgBool(-1);
      b3 = NextArgBool(-1);
      b4 = NextArgBool(-1);
      missing_int = NextArgInt(7);
      missing_float = NextArgFloat(2.5f);
      missing_bool = NextArgBool(1);
      return 0;
    }
    int i1 = 0, i2 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, missing_int = 0, missing_bool = 0;
    float f = 0, missing_float = 0;
  } in;
  // The fallback is for a missing argument only: "xyz" is present and gives 0, not -1. Numbers are
  // read as far as they go, so "12abc" is 12. For a bool, ON and TRUE count in either case, but
  // "1" and "yes" are false.
  in.ExecuteLine("Probe 12abc xyz -3.25e1 ON tRuE 1 yes\n");
  EXPECT_EQ(in.i1, 12);
  EXPECT_EQ(in.i2, 0);
  EXPECT_FLOAT_EQ(in.f, -32.5f);
  EXPECT_EQ(in.b1, 1);
  EXPECT_EQ(in.b2, 1);
  EXPECT_EQ(in.b3, 0);
  EXPECT_EQ(in.b4, 0);
  EXPECT_EQ(in.missing_int, 7);
  EXPECT_FLOAT_EQ(in.missing_float, 2.5f);
  EXPECT_EQ(in.missing_bool, 1);
}

TEST_F(InterpTest, QuitMatchesExactlyAndStopsTheStream) {
  RecordingInterp in;
  // The result tells whether to go on: 0 for Quit or a null line, 1 otherwise. Quit is taken
  // before the handlers, so it is missing from the recorded lines.
  EXPECT_EQ(in.ExecuteLine("Quit\n"), 0);
  EXPECT_EQ(in.ExecuteLine("Quitter\n"), 1);  // not the built-in: goes to the handlers
  RunText(in, "Echo a\nQuit\nEcho b\n");
  EXPECT_EQ(in.first, (Tokens{"Quitter", "Echo|a"}));
  EXPECT_EQ(in.ExecuteLine(nullptr), 0);
}

TEST_F(InterpTest, AQuitInASourcedFileEndsOnlyThatFile) {
  RecordingInterp in;
  WriteText("sub/inner.kw", "Echo inner\nQuit\nEcho never\n");
  // The nested file ends at its Quit, and the outer script continues with the line after source.
  RunText(in, "Echo before\nsource sub/inner.kw\nEcho after\nsource missing.kw\nEcho end\n");
  EXPECT_EQ(in.first, (Tokens{"Echo|before", "Echo|inner", "Echo|after", "Echo|end"}));
  EXPECT_EQ(g_printed, "");  // a missing script is silent
  EXPECT_EQ(in.current_file, nullptr);
  EXPECT_TRUE(in.include_stack.empty());
}

TEST_F(InterpTest, ASourcedFileThatRaisesAnErrorDoesNotReportItTwice) {
  RecordingInterp in;
  // Fail is the last line of the inner file, so no later line there clears the error flag. If it
  // stayed set, the outer script would report a second error for its source line.
  WriteText("inner.kw", "Echo x\nFail\n");
  RunText(in, "source inner.kw\nEcho after\n");
  EXPECT_EQ(in.errors, (Tokens{"Fail"}));
}

TEST_F(InterpTest, AScriptThatSourcesItselfStopsAtTheNestingLimit) {
  RecordingInterp in;
  RunText(in, "Echo level\nsource s.kw\n");
  // The outermost script is not counted as nested, hence the extra one: with a limit of 16, the
  // line is echoed 17 times before source is refused.
  EXPECT_EQ(in.first.size(), static_cast<size_t>(QINTERP_MAX_INCLUDE_DEPTH) + 1);
  EXPECT_NE(g_printed.find("s.kw(line 2): source s.kw: files nested deeper than 16"), std::string::npos)
      << g_printed;
  EXPECT_TRUE(in.include_stack.empty());
}

TEST_F(InterpTest, AScriptThatSourcesItselfTwiceStopsAtTheSourceCount) {
  RecordingInterp in;
  // The nesting limit alone would let the runs double at each level, up to 2^17 - 1 = 131071 of
  // them. The count of sourced files stops this after 4096 plus the outermost script.
  RunText(in, "Echo level\nsource s.kw\nsource s.kw\n");
  EXPECT_EQ(in.first.size(), static_cast<size_t>(QINTERP_MAX_SOURCES) + 1);
  EXPECT_NE(g_printed.find("source s.kw: more than 4096 files sourced"), std::string::npos);
  EXPECT_TRUE(in.include_stack.empty());
  // The count is per outermost script: the next one sources again.
  g_printed.clear();
  WriteText("once.kw", "Echo once\n");
  in.first.clear();
  RunText(in, "source once.kw\n");
  EXPECT_EQ(in.first, (Tokens{"Echo|once"}));
}

TEST_F(InterpTest, MkdirCreatesAndReportsAFailureWithErrno) {
  RecordingInterp in;
  RunText(in, "mkdir made\nmkdir made\nmkdir no/such/parent\n");
  struct stat st;
  EXPECT_EQ(stat("made", &st), 0);
  // Only the third line fails. A directory that already exists is accepted without a message, and
  // missing parents are not created, hence ENOENT.
  EXPECT_EQ(in.errors, (Tokens{"mkdir"}));
  std::string want = "mkdir no/such/parent\n no/such/parent FAILED (errno == " + std::to_string(ENOENT) + ")\n";
  EXPECT_EQ(g_printed, want);
}

TEST_F(InterpTest, VarSetsHostVariablesByType) {
  RecordingInterp in;
  int32_t count = 1;
  float scale = 1.0f;
  char name[16] = "pilot";
  // The interpreter gets the address and writes straight into the host's variable, so the type
  // given must match what is stored there.
  in.RegisterVariable("count", QINTERP_VAR_INT, &count);
  in.RegisterVariable("scale", QINTERP_VAR_FLOAT, &scale);
  in.RegisterVariable("name", QINTERP_VAR_STRING, name);
  RunText(in,
          "var count = 42\n"
          "var scale set 0.5\n"
          "var name = other\n"
          "var nobody = 1\n"
          "var count += 9\n"
          "var count\n");
  EXPECT_EQ(count, 42);
  EXPECT_FLOAT_EQ(scale, 0.5f);
  EXPECT_STREQ(name, "pilot");
  // Both "=" and "set" assign and then print the new value. A string is refused but still printed,
  // and an unknown name gets a message. The last two lines, with "+=" and with no operator, change
  // and print nothing.
  EXPECT_EQ(g_printed,
            "count = (int) 42\n"
            "scale = (float) 0.500000\n"
            "Can't modify string variables (yet!)\n"
            "name = (char*)\"pilot\"\n"
            "Can't find variable ( nobody )\n");
  EXPECT_TRUE(in.first.empty());
}

TEST_F(InterpTest, WhoListsMacrosInOrderThenVariables) {
  RecordingInterp in;
  int32_t n = 3;
  in.RegisterVariable("n", QINTERP_VAR_INT, &n);
  in.Define("HARDWARE");
  in.SetMacro("DIR", "x");
  in.ExecuteLine("who\n");
  // Macros come in the order they were defined, not by name, with names right-aligned to 12
  // characters: 4 blanks before HARDWARE, 9 before DIR.
  EXPECT_EQ(g_printed,
            "2 Macros\n"
            "    HARDWARE: TRUE\n"
            "         DIR: x\n"
            "1 Variables\n"
            "n = (int) 3\n");
}

TEST_F(InterpTest, MacrosOutliveScriptsUntilReset) {
  RecordingInterp in;
  RunText(in, "set KEEP 1\n");
  EXPECT_STREQ(in.FindMacro("KEEP"), "1");
  // A null name or value is refused with 0.
  EXPECT_EQ(in.SetMacro(nullptr, "x"), 0);
  EXPECT_EQ(in.SetMacro("x", nullptr), 0);
  in.Reset();
  EXPECT_EQ(in.FindMacro("KEEP"), nullptr);
}

TEST_F(InterpTest, KeywordComparisonsUseTokenZero) {
  RecordingInterp in;
  in.ExecuteLine("Echo x\n");  // the tokens are gone once the line is done
  EXPECT_EQ(in.KeywordEquals("Echo"), 0);
  struct Probe : RecordingInterp {
    int HandleCommand(const char*) override {
      starts = KeywordStartsWith("NodeSet", 7);
      equals = KeywordEquals("NodeSet");
      return 0;
    }
    // Starting at -1 shows that the handler ran, since both comparisons give 0 or 1.
    int starts = -1, equals = -1;
  } p;
  p.ExecuteLine("NodeSetActive ON\n");
  EXPECT_EQ(p.starts, 1);
  EXPECT_EQ(p.equals, 0);
}

TEST_F(InterpTest, AStreamTheHostRunsAndClosesIsNotReadAgain) {
  RecordingInterp in;
  WriteText("host.kw", "Echo host\n");
  FILE* host = std::fopen("host.kw", "r");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(in.RunStream(host, 0), 1);
  std::fclose(host);
  // The stream belongs to the host, which has just closed it. If the interpreter still held it,
  // the next script would take it for its parent and go back to reading a closed file.
  EXPECT_EQ(in.current_file, nullptr);
  // The next script starts at the top level, not nested in the closed stream.
  RunText(in, "Echo script\n");
  EXPECT_EQ(in.first, (Tokens{"Echo|host", "Echo|script"}));
  EXPECT_TRUE(in.include_stack.empty());
  EXPECT_EQ(in.current_file, nullptr);
}

class StreamInLineInterp : public RecordingInterp {
 public:
  // "Inline" runs a stream of the host's own in the middle of a script.
  int HandleCommand(const char* keyword) override {
    if (std::string(keyword) != "Inline") return RecordingInterp::HandleCommand(keyword);
    FILE* f = std::fopen("inline.kw", "r");
    // The running script's own stream has to be put back when this returns, or the lines after
    // "Inline" would not be read.
    RunStream(f, 0);
    std::fclose(f);
    return 0;
  }
};

TEST_F(InterpTest, AHostStreamInsideAScriptReturnsToTheScript) {
  StreamInLineInterp in;
  WriteText("inline.kw", "Echo inline\n");
  RunText(in, "Echo one\nInline\nEcho two\n");
  EXPECT_EQ(in.first, (Tokens{"Echo|one", "Echo|inline", "Echo|two"}));
}

TEST_F(InterpTest, AMissingScriptReturnsZero) {
  RecordingInterp in;
  // A return of 0 means that nothing could be opened; a script that runs to its end returns 1,
  // even if it holds only comments.
  EXPECT_EQ(in.RunFile("nothing.kw"), 0);
  EXPECT_EQ(in.RunFile(nullptr), 0);
  EXPECT_EQ(in.RunStream(nullptr, 0), 0);
}

}  // namespace
