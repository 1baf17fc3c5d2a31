// The reader text form: what it compiles to, how it reports mistakes, and
// that decompiling gives text which compiles to the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "qReader/qRdr.h"
#include "test_temp_dir.h"
#include "qUtil/qUtlBytes.h"
#include "tools/qrd/qrd_text.h"

namespace {

std::vector<uint8_t> compile(const std::string& text) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(qrdCompile(text, "t.qrd", &out, &error)) << error;
  return out;
}

// A function that returns a value cannot use the fatal ASSERT macros, so a text that wrongly
// compiles is reported and the caller's checks still run.
std::string compileError(const std::string& text) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(qrdCompile(text, "t.qrd", &out, &error)) << text;
  return error;
}

}  // namespace

TEST(QrdCompile, KeyedRecordBecomesTheNodeStream) {
  // Each value is a type number followed by its content. A string (3) has its byte length and then
  // the bytes without a terminator. A list (4) has its entry count plus one: the outer list's four
  // entries give 5, and the inner list's single entry gives 2.
  QUtlByteWriter want;
  want.put_i32(4);
  want.put_i32(5);
  want.put_i32(3);
  want.put_i32(5);
  want.put_bytes("SPEED", 5);
  want.put_i32(1);
  want.put_i32(12);
  want.put_i32(3);
  want.put_i32(4);
  want.put_bytes("a b\"", 4);
  want.put_i32(4);
  want.put_i32(2);
  want.put_i32(2);
  want.put_f32(2.5f);
  EXPECT_EQ(compile("# a record\n{ SPEED 12 \"a b\\\"\" { 2.5 } }  # done\n"), want.bytes());
  // A byte-order mark that an editor put before the text is not a value.
  EXPECT_EQ(compile("\xEF\xBB\xBF# a record\n{ SPEED 12 \"a b\\\"\" { 2.5 } }\n"), want.bytes());
}

TEST(QrdCompile, IntegersAndFloatsAreToldApartBySpelling) {
  struct Case {
    const char* text;
    int32_t type;
    // Floats are compared by their bits because 0.0 and -0.0 are equal as numbers. "-0" is the
    // integer 0, while "-0.0" is a float with just the sign bit set, 0x80000000.
    uint32_t bits;
  };
  const Case cases[] = {
      {"12", QRDR_INT, 12},
      {"-2147483648", QRDR_INT, 0x80000000u},
      {"0x7F", QRDR_INT, 0x7F},
      {"0xFFFFFFFF", QRDR_INT, 0xFFFFFFFFu},
      {"-0", QRDR_INT, 0},
      {"12.0", QRDR_FLOAT, 0x41400000u},
      {"1e2", QRDR_FLOAT, 0x42C80000u},
      {"-0.0", QRDR_FLOAT, 0x80000000u},
      {"0.1", QRDR_FLOAT, 0x3DCCCCCDu},
      {"2.5E-1", QRDR_FLOAT, 0x3E800000u},
      {"float(0x7F800000)", QRDR_FLOAT, 0x7F800000u},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = compile(c.text);
    QUtlByteReader r(b);
    EXPECT_EQ(r.get_i32(), c.type) << c.text;
    EXPECT_EQ(r.get_u32(), c.bits) << c.text;
    EXPECT_EQ(r.remaining(), 0u) << c.text;
  }
}

TEST(QrdCompile, BareWordsAndQuotedTextsAreBothStrings) {
  EXPECT_EQ(compile("{ SPEED_2 }"), compile("{ \"SPEED_2\" }"));
  EXPECT_EQ(compile("{ float }"), compile("{ \"float\" }"));
  EXPECT_EQ(compile("\"\\t\\n\\r\\\\\\x41\xC3\xA9\""), compile("\"\\x09\\x0A\\x0D\\x5CA\\xC3\\xA9\""));
}

TEST(QrdCompile, MistakesAreReportedWithFileLineAndColumn) {
  struct Case {
    const char* text;
    const char* where;
    const char* says;
  };
  // Lines and columns count from 1, and a tab is one column: after "\tNAME " the open quote is at
  // column 7. The place is where the mistake shows, so "SPEED 1." points just past the point,
  // where a digit is due. A list that is never closed is reported at its opening brace.
  const Case cases[] = {
      {"{\n  SPEED 1.\n}", "t.qrd:2:11:", "digit after its point"},
      {"{ .5 }", "t.qrd:1:3:", "digit before its point"},
      {"{ 012 }", "t.qrd:1:3:", "cannot start with 0"},
      {"{ 1, 2 }", "t.qrd:1:4:", "not commas"},
      {"{\n\tNAME \"open\n}", "t.qrd:2:7:", "not closed"},
      {"{ 2147483648 }", "t.qrd:1:3:", "integer out of range"},
      {"{ 1e39 }", "t.qrd:1:3:", "float out of range"},
      {"{ F-14 }", "t.qrd:1:4:", "bare word"},
      {"{ \"a\\q\" }", "t.qrd:1:5:", "unknown escape"},
      {"{ \"a\\x0\" }", "t.qrd:1:5:", "two hex digits"},
      {"{ \"\\x00\" }", "t.qrd:1:4:", "zero byte"},
      {"{ 12abc }", "t.qrd:1:5:", "runs into 'a'"},
      {"# nothing\n", "t.qrd:2:1:", "no value"},
      {"{ A 1 }\n{ B 2 }", "t.qrd:2:1:", "one value"},
      {"{ A {\n B 1 }", "t.qrd:1:1:", "not closed"},
      {"{ A 1 } }", "t.qrd:1:9:", "closes no list"},
      {"{ 0x100000000 }", "t.qrd:1:3:", "32 bits"},
      {"{ -0x1 }", "t.qrd:1:3:", "without a sign"},
      {"{ +3 }", "t.qrd:1:3:", "plus sign"},
      {"{ @ }", "t.qrd:1:3:", "unexpected '@'"},
      // An unescaped quote inside a text must not split it into three texts.
      {"{ TEXT \"Press \"Start\" now\" }", "t.qrd:1:16:", "quote inside a text is written"},
      {"{ NAME\"Kite\" }", "t.qrd:1:7:", "runs into '\"'"},
      {"{ POS [ 1 2 ] }", "t.qrd:1:7:", "not [ ... ]"},
      {"{ SPEED = 12 }", "t.qrd:1:9:", "not KEY = value"},
      {"{ A 1 // one\n}", "t.qrd:1:7:", "start with '#'"},
  };
  for (const Case& c : cases) {
    std::string e = compileError(c.text);
    EXPECT_EQ(e.rfind(c.where, 0), 0u) << c.text << " -> " << e;
    EXPECT_NE(e.find(c.says), std::string::npos) << c.text << " -> " << e;
  }
}

TEST(QrdCompile, NestingIsLimitedAsTheReaderLimitsIt) {
  // One text nests exactly as deep as the limit and the other one level deeper, so a limit that is
  // off by one in either direction fails.
  std::string ok(QRDR_MAX_DEPTH, '{'), deep(QRDR_MAX_DEPTH + 1, '{');
  ok += std::string(QRDR_MAX_DEPTH, '}');
  deep += std::string(QRDR_MAX_DEPTH + 1, '}');
  std::vector<uint8_t> b = compile(ok);
  QRdrNode root;
  // The reader must take the deepest allowed stream and use up every byte of it.
  EXPECT_EQ(qRdrRead(b, &root), static_cast<int>(b.size()));
  qRdrFreeNode(&root);
  EXPECT_NE(compileError(deep).find("nested deeper"), std::string::npos);
}

TEST(QrdRoundTrip, DecompiledTextCompilesToTheSameBytes) {
  // Among these are values at the edges of a float: 1e-45 rounds to the smallest one above zero,
  // 3.4028235e38 is the largest finite one, and the float(...) forms give a NaN with a payload and
  // minus infinity, which have to keep their exact bits.
  const char* sources[] = {
      "{ SPEED 12 NAME \"Sea Kite\" RANGE { 2.5 } }",
      "{ \"\" {} { {} } -0.0 1e-45 3.4028235e38 123456789.0 -2147483648 float(0x7FC00001) float(0xFF800000) }",
      "{ \"tab\\there\" \"quote\\\" back\\\\slash\" \"\\x01\\x7F\\x80\\xFF\" \"two words\" _x _9lives }",
      "7",
      "\"lonely\"",
      "{ HUD { RECT { 10 20 300 40 } COLOR 0xFF00FF ITEMS { { A 1 } { B 2.0 } } } LONG { "
      "aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbb cccccccccccccccccccccccc dddddddddddddddddddddd } }",
  };
  for (const char* src : sources) {
    std::vector<uint8_t> bytes = compile(src);
    std::string text, error;
    ASSERT_TRUE(qrdDecompile(bytes, &text, &error)) << src << ": " << error;
    EXPECT_EQ(compile(text), bytes) << src << "\n" << text;
  }
}

TEST(QrdRoundTrip, DecompiledRecordReadsAsKeyValueLines) {
  std::string text;
  ASSERT_TRUE(qrdDecompile(compile("{ SPEED 12 POS { 1.0 2.0 3.0 } GUN { RATE 0.5 AMMO { 1 2 } } }"), &text, nullptr));
  // Lists without a list inside stay on one line, as POS and AMMO do. GUN holds another list, so
  // its pairs go on lines of their own, two spaces further in.
  EXPECT_EQ(text,
            "{\n"
            "  SPEED 12\n"
            "  POS { 1.0 2.0 3.0 }\n"
            "  GUN {\n"
            "    RATE 0.5\n"
            "    AMMO { 1 2 }\n"
            "  }\n"
            "}\n");
}

TEST(QrdRoundTrip, StreamsTheTextCannotKeepAreRefused) {
  QUtlByteWriter zero;  // a text with a zero byte inside
  zero.put_i32(QRDR_STRING);
  zero.put_i32(3);
  zero.put_bytes("a\0b", 3);
  // A complete integer with one spare byte after it.
  QUtlByteWriter trailing;
  trailing.put_i32(QRDR_INT);
  trailing.put_i32(1);
  trailing.put_u8(0);
  // A list's count is stored plus one, so an empty list would have 1 and a stored 0 stands for no
  // list at all.
  QUtlByteWriter bad;
  bad.put_i32(QRDR_LIST);
  bad.put_i32(0);
  for (const auto* w : {&zero, &trailing, &bad}) {
    // The preset text shows whether a refused stream leaves the caller's string alone.
    std::string text = "unchanged", error;
    EXPECT_FALSE(qrdDecompile(w->bytes(), &text, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(text, "unchanged");
  }
}

TEST(QrdProgram, CompileReportsTheSourceAndDecompilePrintsText) {
  TestTempDir temp;
  std::string dir = temp.path().string() + "/";
  std::string src = dir + "qrd_prog.qrd", out = dir + "qrd_prog.bin", err = dir + "qrd_prog.err";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // program starts.
  std::ofstream(src) << "{ A 1 }\n";
  std::string qrd = QRD_PROGRAM;
  ASSERT_EQ(std::system((qrd + " compile " + src + " " + out).c_str()), 0);
  ASSERT_EQ(std::system((qrd + " decompile " + out + " > " + err).c_str()), 0);
  std::ifstream printed(err);
  std::string text((std::istreambuf_iterator<char>(printed)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{ A 1 }\n");

  std::ofstream(src) << "{\n  A 1.\n}\n";
  EXPECT_NE(std::system((qrd + " compile " + src + " " + out + " 2> " + err).c_str()), 0);
  std::ifstream message(err);
  std::string line;
  std::getline(message, line);
  // The message begins with the source path as it was given on the command line. Column 7 is just
  // after the point of "  A 1.".
  EXPECT_EQ(line.rfind(src + ":2:7: error:", 0), 0u) << line;
}
