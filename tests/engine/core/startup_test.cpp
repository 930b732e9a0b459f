// startup_test.cpp -- start-up inside the test process: which folder the
// tables come from, the engine path, and the texts the dispatch shows.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "core/dispatch.h"
#include "core/engine.h"
#include "core/startup.h"
#include "testenv.h"
#include "text/files.h"
#include "text/text.h"

namespace {

// Checks start-up from a temporary current directory, then the texts and record edits that the
// dispatch code produces. The start-up tests change the working directory of the whole process and
// go back before deleting the folder. Their cases run in order on the same folder, and a
// runmode.ini written by one case is still there for the next. The dispatch tests need no files,
// just engine_memory_init before they work with texts.
std::string str(const text* t) { return t ? std::string(t->chars, t->length) : "<none>"; }

TEST(Startup, TablesComeFromTheDataFolderOnlyWhenRunmodeIniExists) {
  char pattern[] = "/tmp/zelko-startup-XXXXXX";
  std::string folder = std::string(mkdtemp(pattern)) + "/";
  // Each table file is filled with its own byte value, so a single sample tells which folder it
  // came from: 0x11 is the sine table beside the program's data folder, 0x21 the one inside it.
  testenv_write(folder + "sinus.bin", std::string(115200, '\x11'));
  testenv_write(folder + "random.bin", std::string(2000, '\x12'));
  testenv_write(folder + "data/sinus.bin", std::string(115200, '\x21'));
  testenv_write(folder + "data/random.bin", std::string(2000, '\x22'));
  char old[PATH_MAX];
  ASSERT_TRUE(getcwd(old, sizeof old));
  ASSERT_EQ(chdir(folder.c_str()), 0);
  // The case without runmode.ini has to come first, because nothing removes the file once it is
  // written.
  const struct { bool runmode; int sine, random; const char* data; const char* engine; } cases[] = {
      {false, 0x11, 0x12, "", "temp.tmp"},
      {true, 0x21, 0x22, "data/", "engine.dll"},
  };
  for (auto c : cases) {
    if (c.runmode) testenv_write(folder + "runmode.ini", "x.prj\r\n1\r\n");
    EXPECT_EQ(startup_prepare(), 1);
    EXPECT_EQ(ENGINE.runmode_present, c.runmode ? 1 : 0);
    // The last of the 115200 bytes, so a table loaded short would show.
    EXPECT_EQ(TABLES.sine[115199], c.sine);
    EXPECT_EQ(TABLES.random[0], c.random);
    EXPECT_EQ(str(ENGINE.data_folder), c.data);
    EXPECT_EQ(str(ENGINE.engine_path), c.engine);
    EXPECT_EQ(str(ENGINE.working_folder), folder);
  }
  // Leaves the folder before it is deleted; otherwise later tests would run in a directory that no
  // longer exists.
  ASSERT_EQ(chdir(old), 0);
  testenv_remove_tree(folder);
}

TEST(Startup, RunmodeIniLinesReadAsNumbers) {
  engine_memory_init();
  char pattern[] = "/tmp/zelko-runmode-XXXXXX";
  std::string folder = std::string(mkdtemp(pattern)) + "/";
  char old[PATH_MAX];
  ASSERT_TRUE(getcwd(old, sizeof old));
  ASSERT_EQ(chdir(folder.c_str()), 0);
  // The case without a file comes first for the same reason as above. Text that is not a number
  // and empty lines read as 0. A path of 2000 characters is cut to TEXT_CAPACITY, and -1 marks
  // numbers that case does not check.
  const struct { std::string content; std::string path; int mode, selected, present; } cases[] = {
      {"", "", 0, 0, 0},  // no file at all
      {"C:\\p\\a.prj\r\n13\r\n7\r\n0\r\n0\r\n", "C:\\p\\a.prj", 13, 7, 1},
      {"/x/b.prj\r\nabc\r\n\r\n", "/x/b.prj", 0, 0, 1},
      {std::string(2000, 'q') + "\r\n", std::string(TEXT_CAPACITY, 'q'), -1, -1, 1},
  };
  for (auto& c : cases) {
    if (c.present) testenv_write(folder + "runmode.ini", c.content);
    runmode_read();
    EXPECT_EQ(ENGINE.runmode_present, c.present);
    EXPECT_EQ(str(ENGINE.project_path), c.path);
    if (c.mode >= 0) { EXPECT_EQ(ENGINE.run_mode, c.mode); }
    if (c.selected >= 0) { EXPECT_EQ(ENGINE.selected_element, c.selected); }
  }
  ASSERT_EQ(chdir(old), 0);
  testenv_remove_tree(folder);
}

TEST(Dispatch, ExitRequestMessages) {
  engine_memory_init();
  const std::pair<int, const char*> cases[] = {
      {-1, "<none>"},
      {-2, "When compiled, exit to end screen"},
      {-3, "When compiled, exit directly to the desktop"},
      {0, "When compiled, exit to sub-project 0"},
      {12, "When compiled, exit to sub-project 12"},
      {-4, "When compiled, exit to sub-project -4"},
  };
  for (auto [request, expected] : cases) EXPECT_EQ(str(dispatch_exit_message(request)), expected);
}

TEST(Dispatch, RecordedTrackMessageCountsWholeSeconds) {
  engine_memory_init();
  const std::string tail =
      " seconds track was successfully recorded!|Use the 'Save Recorded Track As' tool to|"
      "save it as a new track-type element's aspect";
  // One second is 720 bytes and the remainder is dropped: 719 gives 0, 720 gives 1, and 1416, just
  // short of two seconds, still gives 1.
  const std::pair<int, const char*> cases[] = {{1416, "1"}, {719, "0"}, {720, "1"}, {7200, "10"}};
  for (auto [bytes, seconds] : cases)
    EXPECT_EQ(str(dispatch_track_message(bytes)), "A " + std::string(seconds) + tail) << bytes;
}

}  // namespace

namespace {

TEST(Dispatch, DisplayAreaTravelsThroughFieldThirtySeven) {
  engine_memory_init();
  std::string head;
  // Writes 36 numbered fields, each closed by a bar, so the text appended next is field 37.
  for (int f = 1; f <= 36; ++f) head += std::to_string(f) + "|";
  const struct { std::string field37; int area[4]; std::string written; } cases[] = {
      {"10/20/300/400", {10, 20, 300, 400}, "1/-2/639/479"},
      {"0/0/639/479/32x16", {0, 0, 639, 479}, "1/-2/639/479/32x16"},
      {"5/6", {5, 6, 0, 0}, "1/-2/639/479"},
      {"", {0, 0, 0, 0}, "1/-2/639/479"},
      {"a/b/c/d", {0, 0, 0, 0}, "1/-2/639/479"},
  };
  const int edited[4] = {1, -2, 639, 479};
  for (auto& c : cases) {
    text* record = text_set(text_new(), (head + c.field37 + "|0/1|4096/2/50/0").c_str());
    // Starts at 9 to prove that items missing from the field are set to 0 and not left alone:
    // "5/6" must give 5, 6, 0, 0.
    int area[4] = {9, 9, 9, 9};
    dispatch_area_read(record, area);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(area[i], c.area[i]) << c.field37 << " item " << i + 1;
    dispatch_area_write(record, edited);
    // Writing replaces the first four items, adds those that were missing and keeps a fifth:
    // "0/0/639/479/32x16" becomes "1/-2/639/479/32x16". The fields on both sides must stay as they
    // were.
    EXPECT_EQ(str(record), head + c.written + "|0/1|4096/2/50/0") << c.field37;
    // The test made this record with text_new, so it gives it back after each case.
    text_release(record);
  }
}

}  // namespace
