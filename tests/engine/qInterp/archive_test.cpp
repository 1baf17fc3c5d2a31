// The compiled-script archive: finding scripts in it, refusing stale or
// broken archives, corrupt compiled lines, and source across archived files.
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <functional>

#include "interp_fixture.h"
#include "qClass/kwNode.h"
#include "qInterp/qInterpKeywords.h"
#include "qUtil/qUtlBytes.h"

namespace {

using Tokens = std::vector<std::string>;

// Writes script archives byte by byte, runs them through RecordingInterp and compares the lines it
// executed, kept in its first member as tokens joined by a bar. BuildArchive turns each
// ArchivedScript into a directory entry and a stream of token records, and WriteBytes puts the
// result on disk. The file time in an entry is compared with that of a text file of the same name,
// so the tests read or set those times to steer which copy runs. The last test uses the archive in
// the run directory instead of a made-up one.
struct ArchivedScript {
  std::string path;
  uint32_t mtime;
  std::vector<Tokens> lines;
};

// The layout written out field by field: header, 128-byte entries, records.
std::vector<uint8_t> BuildArchive(const std::vector<ArchivedScript>& scripts, uint32_t magic = 0x08971119u,
                                  uint32_t version = 7) {
  // The bodies are built before the directory because each entry stores the offset of its body,
  // which depends on the sizes of those before it.
  std::vector<QUtlByteWriter> bodies(scripts.size());
  for (size_t i = 0; i < scripts.size(); ++i) {
    for (const Tokens& line : scripts[i].lines) {
      uint32_t length = 0;
      // The length covers the token bytes with their terminators but not the two leading words:
      // Echo and a give 5 + 2 = 7.
      for (const std::string& t : line) length += static_cast<uint32_t>(t.size()) + 1;
      bodies[i].put_u32(length);
      bodies[i].put_u32(static_cast<uint32_t>(line.size()));
      for (const std::string& t : line) bodies[i].put_bytes(t.c_str(), t.size() + 1);
    }
    // A zero length marks the end of a script; a stream that stops without it is an error.
    bodies[i].put_u32(0);
  }
  QUtlByteWriter out;
  out.put_u32(magic);
  out.put_u32(version);
  out.put_u32(static_cast<uint32_t>(scripts.size()));
  // Three header words make 12 bytes, and an entry is 120 bytes of path plus time and offset. With
  // two scripts the first body starts at 12 + 256 = 268.
  uint32_t offset = 12 + 128 * static_cast<uint32_t>(scripts.size());
  for (size_t i = 0; i < scripts.size(); ++i) {
    out.put_fixed_string(scripts[i].path, 120);
    out.put_u32(scripts[i].mtime);
    out.put_u32(offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  EXPECT_EQ(out.size(), 12u + 128u * scripts.size());
  for (const QUtlByteWriter& b : bodies) out.put_bytes(b.bytes().data(), b.size());
  return out.bytes();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // An empty vector still leaves a file of zero length behind, which the empty file case needs;
  // its data pointer may be null, so the write is skipped.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

uint32_t MTimeOf(const char* path) {
  struct stat st;
  // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
  // that returns one.
  EXPECT_EQ(stat(path, &st), 0) << path;
  // Narrowed to 32 bits, the width of the time stored in an entry.
  return static_cast<uint32_t>(st.st_mtime);
}

void SetMTime(const char* path, uint32_t mtime) {
  struct utimbuf times = {static_cast<time_t>(mtime), static_cast<time_t>(mtime)};
  ASSERT_EQ(utime(path, &times), 0);
}

class ArchiveTest : public InterpTest {};

TEST_F(ArchiveTest, AScriptIsServedFromTheArchiveFoundOnTheSearchPath) {
  WriteBytes("qbd/interp.qbd", BuildArchive({{"support\\init.kw", 1000, {{"Echo", "archived"}, {"Echo", "two"}}}}));
  // The archive lies in the second directory of the search path, so it is found only if the list
  // is walked past the current one.
  RecordingInterp in("interp.qbd", ".;qbd");
  // No text file exists; another letter case still finds the entry.
  EXPECT_EQ(in.RunFile("SUPPORT\\Init.KW"), 1);
  EXPECT_EQ(in.first, (Tokens{"Echo|archived", "Echo|two"}));
  EXPECT_NE(in.archive_file, nullptr);
  EXPECT_EQ(in.archive_count, 1u);
  EXPECT_EQ(in.compiled_mode, 0);
  EXPECT_EQ(g_printed, "");
}

// What one run leaves behind (a macro, a variable, the open archive, a
// skipped block, an error, a model half built) must not reach the next.
TEST_F(ArchiveTest, ARestartedInterpreterRunsTheNextArchiveAsANewOneWould) {
  WriteBytes("one.qbd", BuildArchive({{"s.kw", 1, {{"set", "M", "one"}, {"Echo", "%M%"}}}}));
  // With M forgotten the line expands to two; a macro left over from the first run would make it
  // onetwo.
  WriteBytes("two.qbd", BuildArchive({{"s.kw", 1, {{"Echo", "%M%two"}}}}));
  RecordingInterp in("one.qbd", ".");
  int32_t n = 0;
  in.RegisterVariable("n", QINTERP_VAR_INT, &n);
  EXPECT_EQ(in.RunFile("s.kw"), 1);
  ASSERT_NE(in.archive_file, nullptr);
  in.ExecuteLine("Fail\n");
  in.ExecuteLine("ifdef NOPE\n");
  ASSERT_EQ(in.skip_depth, 1);
  in.build_state->vertex_count = 3;
  // The node lives on this test's stack, so the interpreter must drop its pointer to it.
  Node node{};
  in.current_node = &node;

  in.Restart("two.qbd", ".");
  EXPECT_EQ(in.archive_file, nullptr);
  EXPECT_EQ(in.archive_count, 0u);
  EXPECT_EQ(in.FindMacro("M"), nullptr);
  EXPECT_EQ(in.FindVariable("n"), nullptr);
  EXPECT_EQ(in.skip_depth, 0);
  EXPECT_EQ(in.error_flag, 0);
  EXPECT_EQ(in.current_node, nullptr);
  EXPECT_EQ(in.build_state->vertex_count, 0);
  EXPECT_EQ(in.print_callback, testPrint);
  EXPECT_EQ(in.RunFile("s.kw"), 1);
  // The recorded lines are not cleared by the restart, so both runs appear here with the failing
  // line between them.
  EXPECT_EQ(in.first, (Tokens{"Echo|one", "Fail", "Echo|two"}));
  EXPECT_EQ(in.archive_count, 1u);
}

TEST_F(ArchiveTest, ArchivedArgumentsAreExpandedWhenRead) {
  // Tokens are stored with their percent signs, and D is set only by the line before, so the
  // expansion has to happen as each record is read. The empty last token survives as the trailing
  // bar.
  WriteBytes("interp.qbd", BuildArchive({{"a.kw", 1, {{"set", "D", "worlds"}, {"Echo", "%D%\\x", ""}}}}));
  RecordingInterp in;
  in.RunFile("a.kw");
  EXPECT_EQ(in.first, (Tokens{"Echo|worlds\\x|"}));
}

TEST_F(ArchiveTest, OneListedScriptWithAnotherTimeMakesTheWholeArchiveUnusable) {
  WriteText("a.kw", "Echo text_a\n");
  WriteText("b.kw", "Echo text_b\n");
  uint32_t ta = MTimeOf("a.kw");
  uint32_t tb = MTimeOf("b.kw");
  auto archive = [&](uint32_t b_time) {
    return BuildArchive({{"a.kw", ta, {{"Echo", "arch_a"}}}, {"b.kw", b_time, {{"Echo", "arch_b"}}}});
  };
  WriteBytes("interp.qbd", archive(tb));
  {
    // The block ends this interpreter before the loop below rewrites the archive it had opened.
    RecordingInterp in;
    in.RunFile("a.kw");
    EXPECT_EQ(in.first, (Tokens{"Echo|arch_a"}));
  }
  for (uint32_t other : {tb + 5, tb - 5}) {  // newer or older both count
    WriteBytes("interp.qbd", archive(other));
    RecordingInterp in;
    in.RunFile("a.kw");
    in.RunFile("b.kw");
    // The entry for a.kw has the right time, yet its text runs too: one mismatch rejects the
    // archive as a whole.
    EXPECT_EQ(in.first, (Tokens{"Echo|text_a", "Echo|text_b"}));
    EXPECT_EQ(in.archive_file, nullptr);
  }
}

TEST_F(ArchiveTest, ATextFileNewerThanItsEntryWins) {
  WriteBytes("interp.qbd", BuildArchive({{"late.kw", 1000, {{"Echo", "archived"}}}}));
  RecordingInterp in;
  // Opened while no text file exists, so the check made on opening has nothing to object to and
  // only the one made on running the script is tested. That one lets an older text file lose,
  // where opening treats any difference as stale.
  EXPECT_EQ(in.OpenArchive("interp.qbd"), 1);
  WriteText("late.kw", "Echo text\n");
  SetMTime("late.kw", 2000);
  in.RunFile("late.kw");
  SetMTime("late.kw", 500);  // older than the entry: the archive serves it
  in.RunFile("late.kw");
  EXPECT_EQ(in.first, (Tokens{"Echo|text", "Echo|archived"}));
}

TEST_F(ArchiveTest, BrokenArchivesAreRefusedAndTextFilesRun) {
  std::vector<uint8_t> good = BuildArchive({{"s.kw", 1, {{"Echo", "archived"}}}});
  std::vector<uint8_t> huge_count = good;
  // Bytes 8 to 11 hold the script count, so the header now claims 4294967295 entries in a file
  // with one.
  huge_count[8] = huge_count[9] = huge_count[10] = huge_count[11] = 0xFF;
  // The two cuts fall inside fixed parts: 10 bytes end within the count of the 12-byte header, and
  // 100 bytes end within the only directory entry, which runs to byte 140.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"wrong magic", BuildArchive({{"s.kw", 1, {{"Echo", "archived"}}}}, 0x08971118u)},
      {"wrong version", BuildArchive({{"s.kw", 1, {{"Echo", "archived"}}}}, 0x08971119u, 6)},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"directory cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
      {"count beyond the file", huge_count},
      {"empty file", {}},
  };
  for (const Case& c : cases) {
    WriteBytes("interp.qbd", c.bytes);
    RecordingInterp in;
    EXPECT_EQ(RunText(in, "Echo text\n"), 1) << c.what;
    EXPECT_EQ(in.first, (Tokens{"Echo|text"})) << c.what;
    EXPECT_EQ(in.archive_file, nullptr) << c.what;
    EXPECT_EQ(g_printed, "") << c.what;  // refusals are silent
  }
}

TEST_F(ArchiveTest, AnUnterminatedDirectoryPathLosesItsLastByte) {
  std::vector<uint8_t> bytes = BuildArchive({{"a", 1, {{"Echo", "archived"}}}});
  // Fills the whole path field from byte 12 and leaves no terminator, while the time and offset
  // after it stay valid. The reader must stop at 119 characters and not run on into them.
  std::fill(bytes.begin() + 12, bytes.begin() + 12 + 120, 'p');
  WriteBytes("interp.qbd", bytes);
  RecordingInterp in;
  ASSERT_EQ(in.OpenArchive("interp.qbd"), 1);
  EXPECT_EQ(in.archive_entries[0].path, std::string(119, 'p'));
  EXPECT_EQ(in.RunFile(std::string(119, 'p').c_str()), 1);
  EXPECT_EQ(in.first, (Tokens{"Echo|archived"}));
}

TEST_F(ArchiveTest, AnArchiveOfNoScriptsIsValidAndServesNone) {
  WriteBytes("interp.qbd", BuildArchive({}));
  RecordingInterp in;
  RunText(in, "Echo text\n");
  EXPECT_EQ(in.first, (Tokens{"Echo|text"}));
  // Unlike a refused archive, an empty one stays open; it simply has no entry to match, so the
  // text file runs.
  EXPECT_NE(in.archive_file, nullptr);
  EXPECT_EQ(in.archive_count, 0u);
}

TEST_F(ArchiveTest, SourceBetweenArchivedScriptsResumesTheOuterOne) {
  // The inner script is read from the same archive as the outer one, so the outer's place must be
  // restored afterwards. Quit ends just the script it stands in, and text.kw, which has no entry,
  // switches to text reading and back.
  WriteBytes("interp.qbd",
             BuildArchive({{"outer.kw", 1, {{"Echo", "1"}, {"source", "inner.kw"}, {"Echo", "2"},
                                            {"source", "text.kw"}, {"Echo", "3"}}},
                           {"inner.kw", 1, {{"Echo", "in"}, {"Quit"}, {"Echo", "never"}}}}));
  WriteText("text.kw", "Echo from_text\n");
  RecordingInterp in;
  EXPECT_EQ(in.RunFile("outer.kw"), 1);
  EXPECT_EQ(in.first, (Tokens{"Echo|1", "Echo|in", "Echo|2", "Echo|from_text", "Echo|3"}));
}

// Compiled lines: a record in the stream before each case's bad one.
TEST_F(ArchiveTest, ACorruptCompiledLineEndsTheScriptWithAMessage) {
  // Length and count are passed separately from the bytes so that a case can make them disagree.
  auto record = [](QUtlByteWriter& w, uint32_t length, uint32_t count, const std::string& bytes) {
    w.put_u32(length);
    w.put_u32(count);
    w.put_bytes(bytes.data(), bytes.size());
  };
  // Each bad record breaks one rule. The seventeen empty tokens, for example, agree in length,
  // count and terminators, so the number of tokens alone is what gets them refused.
  struct Case {
    const char* what;
    std::function<void(QUtlByteWriter&)> bad;
    const char* message;
    bool at_end = false;  // the stream ends after the bad part
  } cases[] = {
      {"seventeen tokens",
       [&](QUtlByteWriter& w) { record(w, 17, 17, std::string(17, '\0')); }, "corrupt compiled line"},
      {"no tokens", [&](QUtlByteWriter& w) { record(w, 2, 0, std::string("a\0", 2)); }, "corrupt compiled line"},
      {"fewer strings than the count",
       [&](QUtlByteWriter& w) { record(w, 5, 2, std::string("Echo\0", 5)); }, "corrupt compiled line"},
      {"bytes after the last token",
       [&](QUtlByteWriter& w) { record(w, 7, 1, std::string("Echo\0xy", 7)); }, "corrupt compiled line"},
      {"last token unterminated",
       [&](QUtlByteWriter& w) { record(w, 6, 2, std::string("Echo\0x", 6)); }, "corrupt compiled line"},
      {"longer than a line", [&](QUtlByteWriter& w) { record(w, 5000, 1, std::string(5000, 'a')); },
       "corrupt compiled line"},
      {"record cut short", [&](QUtlByteWriter& w) { record(w, 50, 1, "Echo"); }, "compiled line cut short", true},
      {"count cut short", [&](QUtlByteWriter& w) { w.put_u32(5); }, "compiled line cut short", true},
      {"no end record", [](QUtlByteWriter&) {}, "ends without its end record", true},
  };
  for (const Case& c : cases) {
    QUtlByteWriter w;
    record(w, 7, 2, std::string("Echo\0a\0", 7));
    c.bad(w);
    // A valid line follows the bad one to prove that the script stops there, since b must never be
    // echoed. The cut-short cases leave it out because the reader would take its bytes as the rest
    // of the broken record.
    if (!c.at_end) {
      record(w, 7, 2, std::string("Echo\0b\0", 7));
      w.put_u32(0);
    }
    WriteBytes("stream.bin", w.bytes());
    g_printed.clear();
    RecordingInterp in;
    FILE* f = std::fopen("stream.bin", "rb");
    ASSERT_NE(f, nullptr);
    // Corruption is reported by message only; the run itself still returns 1.
    EXPECT_EQ(in.RunStream(f, 1), 1) << c.what;
    std::fclose(f);
    EXPECT_EQ(in.first, (Tokens{"Echo|a"})) << c.what;
    EXPECT_NE(g_printed.find(c.message), std::string::npos) << c.what << ": " << g_printed;
    EXPECT_NE(g_printed.find("(compiled line 2)"), std::string::npos) << c.what << ": " << g_printed;
    EXPECT_EQ(in.line_copy, nullptr) << c.what;
  }
}

TEST(ArchiveRunTree, TheBuiltStartScriptRunsFromTheArchive) {
  auto old_dir = std::filesystem::current_path();
  std::filesystem::current_path(KELVO_RUN_DIR);
  {
    RecordingInterp in("interp.qbd", ".;qbd");
    // With no text copy on disk, the script can only have come from the archive.
    ASSERT_FALSE(std::filesystem::exists("support/init_kq.kw"));
    EXPECT_EQ(in.RunFile("support\\init_kq.kw"), 1);
    EXPECT_NE(in.archive_file, nullptr);
    EXPECT_STREQ(in.FindMacro("RENDER_PATH"), "software");
    EXPECT_STREQ(in.FindMacro("WORLD_DIR"), "..\\data\\worlds");
    in.Reset();
    // The script chooses RENDER_PATH while it runs, so HARDWARE has to be defined before it is run
    // again.
    in.Define("HARDWARE");
    in.RunFile("support\\init_kq.kw");
    EXPECT_STREQ(in.FindMacro("RENDER_PATH"), "hardware");
  }
  std::filesystem::current_path(old_dir);
}

}  // namespace
