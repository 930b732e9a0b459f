// settings_test.cpp -- zelko.ini and data/curpaths.ini: defaults for missing
// files, the slash rule, and byte-exact read/write round trips.
#include <gtest/gtest.h>

#include <string>

#include "core/engine.h"
#include "core/settings.h"
#include "testenv.h"
#include "text/text.h"

namespace {

// Runs the settings readers and writers on real files in a temporary folder that the fixture
// creates for each test and removes afterwards. SetUp points ENGINE's working and data folders
// there, which decides where zelko.ini and curpaths.ini are looked for. settings_read and
// settings_write handle both files, while curpaths_read and curpaths_write deal with the paths by
// themselves. Results land in the global SETTINGS, so tests put stale values in it first where a
// default or a zero has to be proved.
std::string lines(std::initializer_list<const char*> items) {
  std::string s;
  for (const char* i : items) s += std::string(i) + "\r\n";
  return s;
}

class SettingsFiles : public ::testing::Test {
 protected:
  std::string folder;
  void SetUp() override {
    engine_memory_init();
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/zelko-settings-XXXXXX";
    folder = std::string(mkdtemp(pattern)) + "/";
    // The placeholder makes sure data/ exists before a test writes settings into it.
    testenv_write(folder + "data/.keep", "");
    // Both folders end in a slash because file names are joined straight onto them.
    text_set(ENGINE.working_folder, folder.c_str());
    text_set(ENGINE.data_folder, (folder + "data/").c_str());
  }
  void TearDown() override { testenv_remove_tree(folder); }
  // Copies by the stored length and does not look for a terminator.
  static std::string str(const text* t) { return std::string(t->chars, t->length); }
};

TEST_F(SettingsFiles, MissingFilesGiveTheDefaults) {
  SETTINGS.exemode = 7;  // start values other than lines 1-3 are kept
  SETTINGS.view = 3;
  SETTINGS.zoom = 1;
  settings_read();
  EXPECT_EQ(SETTINGS.view, 0);
  EXPECT_EQ(SETTINGS.zoom, 512);
  EXPECT_EQ(SETTINGS.velocity_mode, 0);
  EXPECT_EQ(SETTINGS.exemode, 7);
  const std::pair<int, std::string> paths[] = {
      {1, folder + "3dshapes/default_.a3d"}, {6, folder + "elements/myele/default_.ele"},
      {10, folder + "projects/myprj/default.prj"}, {14, ""}, {16, folder + "grndmaps/default_.pcx"},
      {17, "Zelko 3.2"}, {18, folder + "images/jeep002_.pcx"}, {23, folder + "images/jeep003_.pcx"}};
  for (auto& [line, expected] : paths) EXPECT_EQ(str(SETTINGS.paths[line - 1]), expected) << line;
  for (int line = 1; line <= 23; ++line)
    if (line != 14 && line != 17)
      EXPECT_EQ(str(SETTINGS.paths[line - 1]), folder + curpaths_default(line)) << line;
  EXPECT_EQ(str(SETTINGS.current_track), folder + "tracks/default_.i3d");
}

TEST_F(SettingsFiles, ZelkoIniRoundTripsByteForByte) {
  const std::string content = lines({"2", "-1024", "1", "4", "5", "-6", "7", "8", "9", "10", "11",
                                     "kept twelve", "-13", "1", "2", "16", "17", "kept\\18|x",
                                     ";v1.0 extra", "twenty"});
  testenv_write(folder + "data/zelko.ini", content);
  settings_read();
  EXPECT_EQ(SETTINGS.view, 2);
  EXPECT_EQ(SETTINGS.zoom, -1024);
  EXPECT_EQ(SETTINGS.editor_state[2], -6);
  EXPECT_EQ(SETTINGS.kept_ints[3], 11);
  EXPECT_EQ(SETTINGS.exemode, 1);
  EXPECT_EQ(SETTINGS.sprite_clipping, 2);
  EXPECT_EQ(SETTINGS.kit_index, 16);
  EXPECT_EQ(SETTINGS.kit_page, 17);
  EXPECT_EQ(str(SETTINGS.extra_text), ";v1.0 extra");
  // With the input gone, the comparison below can pass only on what settings_write builds from
  // SETTINGS.
  testenv_remove_tree(folder + "data/zelko.ini");
  settings_write();
  EXPECT_EQ(testenv_read(folder + "data/zelko.ini"), content);
}

TEST_F(SettingsFiles, ShortOrGarbageZelkoIniReadsAsZerosAndEmptyTexts) {
  SETTINGS.kit_page = 5;
  text_set(SETTINGS.extra_text, "old");
  testenv_write(folder + "data/zelko.ini", "abc\r\n" + std::string(3000, '7') + "\r\n");
  settings_read();
  EXPECT_EQ(SETTINGS.view, 0);
  EXPECT_EQ(SETTINGS.kit_page, 0);
  EXPECT_EQ(SETTINGS.extra_text->length, 0);
  EXPECT_LE(SETTINGS.kept20->length, TEXT_CAPACITY);
}

TEST_F(SettingsFiles, CurpathsTurnBackslashesExceptTheTitleLine) {
  std::string content;
  // Each line carries its own number, so a path stored one slot off would show.
  for (int line = 1; line <= 23; ++line)
    content += "C:\\games\\line" + std::to_string(line) + "\\x.pcx\r\n";
  testenv_write(folder + "data/curpaths.ini", content);
  curpaths_read();
  EXPECT_EQ(str(SETTINGS.paths[0]), "C:/games/line1/x.pcx");
  EXPECT_EQ(str(SETTINGS.paths[16]), "C:\\games\\line17\\x.pcx");
  EXPECT_EQ(str(SETTINGS.paths[22]), "C:/games/line23/x.pcx");
  curpaths_write();
  std::string expected;
  for (int line = 1; line <= 23; ++line)
    expected += line == 17 ? "C:\\games\\line17\\x.pcx\r\n"
                           : "C:/games/line" + std::to_string(line) + "/x.pcx\r\n";
  EXPECT_EQ(testenv_read(folder + "data/curpaths.ini"), expected);
}

TEST_F(SettingsFiles, WrittenDefaultsHaveTwentyAndTwentyThreeLines) {
  settings_read();
  settings_write();
  std::string zelko = testenv_read(folder + "data/zelko.ini");
  std::string paths = testenv_read(folder + "data/curpaths.ini");
  auto count = [](const std::string& s) {
    size_t n = 0;
    // Steps past both bytes of each line end, so a final line without one would not be counted.
    for (size_t p = s.find("\r\n"); p != std::string::npos; p = s.find("\r\n", p + 2)) ++n;
    return n;
  };
  EXPECT_EQ(count(zelko), 20u);
  EXPECT_EQ(count(paths), 23u);
  // View 0, zoom 512 and velocity mode 0 take 3 + 5 + 3 = 11 characters with their line ends.
  EXPECT_EQ(zelko.substr(0, 11), "0\r\n512\r\n0\r\n");
}

}  // namespace
