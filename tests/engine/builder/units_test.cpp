// units_test.cpp -- the builder's pieces in-process: the word scramble and
// its reverse, hashed names, the window-name field and its patch, names
// that must stay inside the built folder, the project list file, and the
// runner's globals file and state restore.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "brain/tick.h"
#include "builder/compiler.h"
#include "builder/multilevel.h"
#include "builder/scramble.h"
#include "core/engine.h"
#include "project/aspects.h"
#include "project/project.h"
#include "project/slot.h"
#include "testenv.h"

namespace {

// Fills a result text by length, so no terminator is copied and s has to fit into chars.
text* T(const std::string& s) {
  text* t = text_result();
  t->length = (int32_t)s.size();
  memcpy(t->chars, s.data(), s.size());
  return t;
}

// A fresh folder as the working folder, with the engine's blocks.
class BuilderUnits : public ::testing::Test {
 protected:
  // Ends in '/', so file names are appended to it directly.
  std::string folder;
  void SetUp() override {
    engine_memory_init();
    char pattern[] = "/tmp/zelko-builder-XXXXXX";
    folder = std::string(mkdtemp(pattern)) + "/";
    text_set(ENGINE.working_folder, folder.c_str());
  }
  void TearDown() override { testenv_remove_tree(folder); }
  // Hands out four static texts in turn, so two or more paths can be used in one call. The fifth
  // call overwrites the text returned by the first, so a path must not be kept for long.
  text* path(const std::string& name) {
    static text kept[4];
    static int next = 0;
    text* t = &kept[next++ % 4];
    text_copy(t, T(folder + name));
    return t;
  }
};

TEST_F(BuilderUnits, ScrambleChangesWholeWordsOnlyAndUnpackRestores) {
  // The lengths cover no word at all, a tail without a word, whole words, and words with a tail:
  // 1021 bytes are 255 words and 1 byte.
  for (int length : {0, 1, 2, 3, 4, 5, 7, 8, 1021}) {
    SCOPED_TRACE(length);
    std::string plain;
    for (int i = 0; i < length; ++i) plain += (char)(i * 37 + 11);
    testenv_write(folder + "a.bin", plain);
    ASSERT_EQ(scramble_file(path("a.bin"), path("b.bin")), 1);
    std::string mixed = testenv_read(folder + "b.bin");
    ASSERT_EQ(mixed.size(), plain.size());
    // Rounds down to whole words: 7 bytes give 4, so bytes 4 to 6 must come through unchanged.
    size_t whole = plain.size() / 4 * 4;
    EXPECT_EQ(mixed.substr(whole), plain.substr(whole)) << "the last 1-3 bytes stay";
    for (size_t w = 0; w < whole; w += 4) EXPECT_NE(mixed.substr(w, 4), plain.substr(w, 4)) << w;
    // The strong unpack every loader calls is the reverse, also in place.
    ASSERT_EQ(aspect_unpack(path("b.bin"), path("b.bin")), 1);
    EXPECT_EQ(testenv_read(folder + "b.bin"), plain);
  }
  testenv_write(folder + "old.bin", "keep");
  EXPECT_EQ(unpack_file(path("none.bin"), path("old.bin")), 0);
  EXPECT_EQ(testenv_read(folder + "old.bin"), "keep") << "a missing source writes nothing";
}

TEST_F(BuilderUnits, ScrambleIsKeyedWordByWord) {
  // Equal words scramble equally; the transform is XOR then rotate left.
  uint8_t b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  // Zero XOR the key is the key itself, so each scrambled word must equal the key rotated left,
  // which is what the expectation below computes.
  scramble_bytes(b, 8);
  uint32_t w0, w1;
  memcpy(&w0, b, 4);
  memcpy(&w1, b + 4, 4);
  EXPECT_EQ(w0, w1);
  EXPECT_EQ(w0, (SCRAMBLE_KEY << SCRAMBLE_ROTATE) | (SCRAMBLE_KEY >> (32 - SCRAMBLE_ROTATE)));
  unscramble_bytes(b, 8);
  for (uint8_t v : b) EXPECT_EQ(v, 0);
}

// The name is the hash in eight upper-case hex digits. For "ab", 97 * 31 + 98 = 3105, which is
// 0xC21. The null sound is recognised whatever its folder or letter case.
TEST_F(BuilderUnits, HashedNames) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"", "00000000.dat"},
      {"a", "00000061.dat"},                  // 'a'
      {"ab", "00000C21.dat"},                 // 97 * 31 + 98
      {"\xff", "FFFFFFFF.dat"},               // signed byte -1
      {"./sounds/null_.wav", "null_.wav"},    // the null sound keeps its name
      {"/w/SOUNDS/NULL_.WAV", "null_.wav"},
  };
  for (const Case& c : cases) EXPECT_STREQ(text_cstr(compiler_hashed_name(T(c.path))), c.name) << c.path;
  // Long paths wrap in 32 bits, as h * 31 + c does.
  std::string longer = "/home/someone/zelko/sprites/walker_left.pcx";
  // Recomputes the hash in 64 bits and cuts it to 32 after each character. The cast through signed
  // char extends the sign, so bytes from 0x80 up count as negative.
  uint64_t h = 0;
  for (char ch : longer) h = (h * 31 + (uint64_t)(int64_t)(signed char)ch) & 0xFFFFFFFFu;
  EXPECT_EQ(compiler_hash(T(longer)), (uint32_t)h);
}

// In these cases a run of unusable characters becomes a single '-', none is left at either end,
// and a leading dot is dropped. When nothing remains, the name falls back to "zelkoexe".
TEST_F(BuilderUnits, ProgramIsNamedAfterTheWindowName) {
  struct Case { const char* window; const char* program; } cases[] = {
      {"My Little Game", "My-Little-Game"}, {"Zelko 3.2", "Zelko-3.2"}, {"  Space  Race! ", "Space-Race"},
      {"../../etc/passwd", "etc-passwd"}, {"a/b\\c", "a-b-c"}, {"", "zelkoexe"}, {"***", "zelkoexe"},
      {".hidden", "hidden"}, {"snake_case-1.0", "snake_case-1.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(compiler_program_name(T(c.window)), c.program) << c.window;
}

TEST_F(BuilderUnits, WindowFieldAndTitlePatch) {
  char field[COMPILER_WINDOW_NAME];
  compiler_window_field(T(std::string(40, 'n')), field);
  // The field is padded with spaces to its full width, so it is compared by length and not as a
  // terminated string.
  EXPECT_EQ(std::string(field, 32), std::string(32, 'n')) << "cut to 32";
  compiler_window_field(T("Hello"), field);
  EXPECT_EQ(std::string(field, 32), "Hello" + std::string(27, ' '));

  // "Zelko 3.2" is 9 characters, and 23 spaces fill it to 32. The program holds two full fields
  // and then the name with a single space, which must not count as a match, hence the result 2.
  std::string standard = "Zelko 3.2" + std::string(23, ' ');
  std::string program = "xx" + standard + "yy" + standard + "Zelko 3.2 " + "zz";
  std::vector<uint8_t> bytes(program.begin(), program.end());
  EXPECT_EQ(compiler_patch_title(bytes.data(), (int32_t)bytes.size(), T("Game")), 2);
  std::string patched(bytes.begin(), bytes.end());
  std::string field_new = "Game" + std::string(28, ' ');
  EXPECT_EQ(patched, "xx" + field_new + "yy" + field_new + "Zelko 3.2 zz") << "a short match stays";
}

// Only a whole path component ".." makes a name unsafe, so "..wood.bmp" and "a..b/c.bmp" pass.
// Backslashes separate components too, and absolute paths and drive letters are refused.
TEST_F(BuilderUnits, NamesFromProjectFilesStayInTheFolder) {
  struct Case {
    const char* name;
    int32_t safe;
  } cases[] = {
      {"wood.bmp", 1}, {"tex/wood.bmp", 1}, {"..wood.bmp", 1}, {"a..b/c.bmp", 1},
      {"", 0}, {"../wood.bmp", 0}, {"tex/../../wood.bmp", 0}, {"..\\wood.bmp", 0},
      {"/etc/passwd", 0}, {"\\share\\x.bmp", 0}, {"c:\\x.bmp", 0}, {"tex/..", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(compiler_name_safe(T(c.name)), c.safe) << c.name;
}

TEST_F(BuilderUnits, ProjectListDefaultsToggleSaveAndLoad) {
  // The failed load still has to leave a usable list, which the next checks read.
  ASSERT_EQ(compiler_list_load(0), 0) << "no current list yet";
  EXPECT_EQ(compiler_list_last_on(), 0) << "defaults with entry 0 on";
  std::string wf = folder;
  // In memory the entries carry the full working folder; only the saved file shortens it to "./".
  EXPECT_EQ(std::string(text_cstr(&COMPILER.list[7])),
            wf + "images/wait_.pcx|" + wf + "images/anykey_.pcx|" + wf + "projects/myprj/default_.prj|0|");
  compiler_list_toggle(7);
  // Switching entry 499 on and off again must leave 7 as the last entry that is on.
  compiler_list_toggle(499);
  compiler_list_toggle(499);
  EXPECT_EQ(compiler_list_last_on(), 7);
  ASSERT_EQ(compiler_list_save(0), 1);
  std::string file = testenv_read(folder + "data/multilev.ini");
  EXPECT_NE(file.find("./images/wait_.pcx|./images/anykey_.pcx|./projects/myprj/default_.prj|1|\r\n"),
            std::string::npos);
  EXPECT_EQ(file.find(wf), std::string::npos) << "the working folder is written as ./";
  size_t lines = 0;
  for (char c : file) lines += c == '\n';
  EXPECT_EQ(lines, 500u);

  // The reset drops entry 7 first, so finding it again after the load proves it came from the
  // file.
  compiler_list_reset();
  EXPECT_EQ(compiler_list_last_on(), 0);
  ASSERT_EQ(compiler_list_load(0), 1);
  EXPECT_EQ(compiler_list_last_on(), 7);
  // Fields are counted from 1: the fourth is the on switch and the third the project path. Entry 0
  // is still on from the defaults.
  EXPECT_EQ(text_to_int(field_get(&COMPILER.list[0], 4, '|')), 1);
  EXPECT_EQ(std::string(text_cstr(field_get(&COMPILER.list[7], 3, '|'))), wf + "projects/myprj/default_.prj");

  // A saved list that is missing leaves the current one.
  EXPECT_EQ(compiler_list_load(path("multilev/none.mlv")), 0);
  EXPECT_EQ(compiler_list_last_on(), 7);
}

TEST_F(BuilderUnits, GlobalsFileRoundTripAndMissingFile) {
  // Filled with 77 first, so the zeros below show that reading a missing file clears the globals
  // and does not just leave them alone.
  for (int g = 0; g < GLOBALS_COUNT; ++g) BLOCKS.globals[g] = 77;
  multilevel_globals_read();
  for (int g : {0, 1, 2047}) EXPECT_EQ(BLOCKS.globals[g], 0) << "no file: all zero";
  BLOCKS.globals[0] = -5;
  BLOCKS.globals[2047] = 0x12345678;
  multilevel_globals_write();
  std::string file = testenv_read(folder + "globvars.dat");
  // 2048 globals of 4 bytes make 8192, and global 2047 starts at byte 2047 * 4 = 8188.
  ASSERT_EQ(file.size(), 8192u);
  EXPECT_EQ(file.substr(0, 4), std::string("\xfb\xff\xff\xff", 4));
  EXPECT_EQ(file.substr(8188), std::string("\x78\x56\x34\x12", 4)) << "little-endian, global 0 first";
  // Cleared in memory so that the values checked next can only come from the file.
  BLOCKS.globals[0] = BLOCKS.globals[2047] = 0;
  multilevel_globals_read();
  EXPECT_EQ(BLOCKS.globals[0], -5);
  EXPECT_EQ(BLOCKS.globals[2047], 0x12345678);
}

TEST_F(BuilderUnits, RestoreKeepsTheCompiledBrainEntries) {
  // A state file: level 3, hearer 1, slots full of a pattern, globals 9.
  std::string state(8 + 262144 + 8192, '\0');
  // The file starts with these two words, followed by 262144 bytes of slots (256 slots of 256
  // words) and 8192 bytes of globals.
  int32_t head[2] = {3, 1};
  memcpy(&state[0], head, 8);
  // Each slot word holds 1000 plus its own index, so a restored word shows where it came from:
  // word 5 must read 1005.
  for (int w = 0; w < 65536; ++w) {
    int32_t v = 1000 + w;
    memcpy(&state[8 + 4 * w], &v, 4);
  }
  for (int g = 0; g < 2048; ++g) {
    int32_t v = 9;
    memcpy(&state[8 + 262144 + 4 * g], &v, 4);
  }
  testenv_write(folder + "curr0.dat", state);
  PROJECT.last = 1;  // elements 0 and 1
  // These stand for the brain entries of the running level. The restore overwrites the slots
  // around them but has to keep these two, since the saved values belong to the code of an earlier
  // run.
  BLOCKS.slots[0 * 256 + W_BRAIN] = 0x1111;
  BLOCKS.slots[1 * 256 + W_BRAIN] = 0x2222;
  TICK.count = 3;

  // Without the flag the call must refuse and leave the slots untouched, even though the file
  // exists.
  MULTILEVEL.resume = 0;
  EXPECT_EQ(multilevel_restore_state(path("curr0.dat")), 0) << "nothing without the resume flag";
  EXPECT_EQ(BLOCKS.slots[5], 0);

  MULTILEVEL.resume = 1;
  ASSERT_EQ(multilevel_restore_state(path("curr0.dat")), 1);
  // A successful restore uses up the flag, so a second call would not restore again.
  EXPECT_EQ(MULTILEVEL.resume, 0);
  EXPECT_EQ(BLOCKS.slots[5], 1005);
  EXPECT_EQ(BLOCKS.slots[0 * 256 + W_BRAIN], 0x1111) << "element 0 runs this level's code";
  EXPECT_EQ(BLOCKS.slots[1 * 256 + W_BRAIN], 0x2222);
  // Slot 2 lies past PROJECT.last, so its brain word is taken from the file like the other words.
  EXPECT_EQ(BLOCKS.slots[2 * 256 + W_BRAIN], 1000 + 2 * 256 + W_BRAIN) << "beyond the last element: as saved";
  EXPECT_EQ(BLOCKS.globals[2047], 9);
  // The tick count was 3 before the call; the restore sets it to 10000.
  EXPECT_EQ(TICK.count, 10000u);
  // PROJECT is global and outlives the fixture, so it is put back to no elements for the tests
  // that follow.
  PROJECT.last = -1;
}

}  // namespace
