// files_test.cpp -- file slots, lines, whole-file helpers, path texts,
// case-insensitive names, folder listings and deleting matching files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "testenv.h"
#include "text_support.h"

namespace {

// Tests the file layer on real files in a temporary folder that is made for each test and removed
// afterwards. Many tests plant content with the testenv helpers, call the engine, then look at the
// disk through testenv_read or testenv_exists, so the engine does not vouch for itself. Slots 0
// and 1 and the selected input and output outlive a test, which is why the teardown closes and
// deselects them again. Lines are gathered through lines_of, and listings through listing_of,
// which copies the shared FILES.listing that folder_list fills.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    text_env();
    dir = temp_folder();
    // A fatal failure here keeps the test body from running; with an empty prefix it would write
    // into the working directory.
    ASSERT_FALSE(dir.empty());
  }
  // Runs after a failed ASSERT too, which leaves the body at once and skips its own closing calls.
  // Slots are closed before the folder holding their files goes.
  void TearDown() override {
    file_close(0);
    file_close(1);
    file_deselect_input();
    file_deselect_output();
    testenv_remove_tree(dir);
  }
  // Paths are made by plain concatenation, dir + "out.txt", so the text has to end in a slash.
  std::string dir;
};

// One read: the line without its ending, and the flag as that read left it, 0 while more follows
// and -1 once the end was met.
struct Line { std::string text; int32_t end_of_file; };

// Reads through slot 0 until the flag is set. The read that meets the end is kept, so even an
// empty file gives one entry, while a file that cannot be opened gives none. Leaves no input
// selected.
std::vector<Line> lines_of(const std::string& path) {
  std::vector<Line> out;
  if (!file_open_read(0, T(path))) return out;
  file_select_input(0);
  // If the end were never reported, the bound turns an endless loop into a wrong line count.
  for (int guard = 0; guard < 100; ++guard) {
    std::string s = S(read_line());
    // The flag is stored with its line because the next read sets it anew.
    out.push_back({s, FILES.end_of_file});
    if (FILES.end_of_file) break;
  }
  file_close(0);
  file_deselect_input();
  return out;
}

}  // namespace

// A file that ends in CR LF gives one more, empty line that carries the end flag; "cd" without an
// ending carries the flag itself. Only the CR directly before the LF belongs to the ending, so
// "b\r\r\n" keeps one CR.
TEST_F(Files, ReadLineEndsLinesAtLfAndCrLf) {
  std::string long_line(1500, 'L');
  struct { std::string content; std::vector<Line> want; } cases[] = {
      {"ab\r\ncd", {{"ab", 0}, {"cd", -1}}},
      {"", {{"", -1}}},
      {"ab\r\n", {{"ab", 0}, {"", -1}}},
      {"\r\n\r\n", {{"", 0}, {"", 0}, {"", -1}}},
      {"a\nb\r\n", {{"a", 0}, {"b", 0}, {"", -1}}},   // a bare LF ends a line too
      {"a\nb", {{"a", 0}, {"b", -1}}},
      {"a\rb\r\r\nz", {{"a\rb\r", 0}, {"z", -1}}},    // CR alone does not
      {std::string("x\0y\r\n", 5), {{std::string("x\0y", 3), 0}, {"", -1}}},
      // Long lines are cut at the capacity; the rest up to CR LF is skipped.
      {long_line + "\r\nnext", {{long_line.substr(0, 1020), 0}, {"next", -1}}},
      {std::string(1020, 'e') + "\r\n", {{std::string(1020, 'e'), 0}, {"", -1}}},
      {std::string(1019, 'f') + "\r\n", {{std::string(1019, 'f'), 0}, {"", -1}}},
      {std::string(5000, 'g') + "\r\nh\r\n", {{std::string(1020, 'g'), 0}, {"h", 0}, {"", -1}}},
  };
  int k = 0;
  for (auto& c : cases) {
    // k moves on here, so failure messages count the cases from 1 while file names count from 0.
    std::string path = dir + "lines" + std::to_string(k++) + ".txt";
    testenv_write(path, c.content);
    std::vector<Line> got = lines_of(path);
    // Fatal, because the loop below indexes the wanted lines by the size of the result.
    ASSERT_EQ(got.size(), c.want.size()) << "case " << k;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.want[i].text) << "case " << k << " line " << i;
      EXPECT_EQ(got[i].end_of_file, c.want[i].end_of_file) << "case " << k << " line " << i;
    }
  }
  // No input selected: nothing to read.
  file_deselect_input();
  EXPECT_EQ(S(read_line()), "");
  EXPECT_EQ(FILES.end_of_file, -1);
}

TEST_F(Files, WriteThroughTheCurrentOutput) {
  std::string path = dir + "out.txt";
  ASSERT_EQ(file_open_write(0, T(path)), 1);
  file_select_output(0);
  text_print(T("abc"));
  text_print(T(""));
  text_print_line(T("def"));
  text_print_line(T(""));
  // The length is passed because the second byte is zero and would end a C string.
  file_write_bytes("\x01\x00\x02", 3);
  file_close(0);
  file_deselect_output();
  // 6 characters, two CR LF pairs and 3 raw bytes make 13; the empty text_print added nothing, the
  // empty text_print_line only an ending.
  EXPECT_EQ(testenv_read(path), std::string("abcdef\r\n\r\n\x01\x00\x02", 13));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0600, 0600);   // readable and writable by the user
  EXPECT_EQ(st.st_mode & 0022, 0);      // never writable by others

  // Opening for writing truncates; two slots work side by side.
  std::string second = dir + "second.txt";
  // The file still holds the 13 bytes from above, so reading back just "zero" proves the
  // truncation.
  ASSERT_EQ(file_open_write(0, T(path)), 1);
  ASSERT_EQ(file_open_write(1, T(second)), 1);
  file_select_output(1);
  text_print(T("one"));
  file_select_output(0);
  text_print(T("zero"));
  file_close(0);
  file_close(1);
  file_deselect_output();
  EXPECT_EQ(testenv_read(path), "zero");
  EXPECT_EQ(testenv_read(second), "one");

  // Bad slots and missing files are refused.
  EXPECT_EQ(file_open_read(0, T(dir + "missing.txt")), 0);
  EXPECT_EQ(file_open_read(-1, T(path)), 0);
  // Valid slots run from 0 to FILE_SLOTS - 1.
  EXPECT_EQ(file_open_read(FILE_SLOTS, T(path)), 0);
  EXPECT_EQ(file_open_read(0, T("")), 0);
  EXPECT_EQ(file_open_read(0, T(dir)), 0);  // a folder is not a file
  EXPECT_EQ(file_open_write(0, T(dir + "no/such/folder.txt")), 0);
}

TEST_F(Files, WholeFileHelpers) {
  std::string path = dir + "piece.bin";
  testenv_write(path, "0123456789");
  char buffer[8] = {0};
  // Offset 3 counts from 0 and length 4 follows, so the bytes are "3456". Success is 0 here,
  // unlike file_open_read, which returns 1.
  EXPECT_EQ(file_read_piece(T(path), 3, 4, buffer), 0);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  EXPECT_EQ(file_read_piece(T(""), 0, 1, buffer), -1);
  EXPECT_EQ(file_read_piece(T(dir + "none"), 0, 1, buffer), -1);

  // True is -1 and false is 0, so a test for 1 or for a positive value would miss an existing
  // file.
  EXPECT_EQ(file_exists(T(path)), -1);
  EXPECT_EQ(file_exists(T(dir + "none")), 0);
  EXPECT_EQ(file_exists(T("")), 0);
  EXPECT_EQ(file_exists(T(dir)), 0);
  EXPECT_EQ(file_size(T(path)), 10);
  EXPECT_EQ(file_size(T(dir + "none")), -1);

  std::string copy = dir + "copy.bin";
  // Longer than the ten bytes copied over it, so a tail left behind would show.
  testenv_write(copy, "old content that is longer");
  EXPECT_EQ(file_copy(T(path), T(copy)), 0);
  EXPECT_EQ(testenv_read(copy), "0123456789");
  // A missing source must not leave an empty target behind.
  EXPECT_EQ(file_copy(T(dir + "none"), T(dir + "made")), -1);
  EXPECT_FALSE(testenv_exists(dir + "made"));
  EXPECT_EQ(file_copy(T(path), T(path)), 0);  // onto itself: unharmed
  EXPECT_EQ(testenv_read(path), "0123456789");

  file_delete(T(copy));
  EXPECT_FALSE(testenv_exists(copy));
  file_delete(T(dir + "none"));  // nothing to delete: no harm
}

// A CR is added only before an LF that lacks one, so converting twice changes nothing more. A last
// line without an ending does not gain one.
TEST_F(Files, MakeLinesCrLf) {
  struct { std::string in, out; } cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\r\nb\nc", "a\r\nb\r\nc"},
      {"lone\rcr\n", "lone\rcr\r\n"},
      {"\r\r\n", "\r\r\n"},
      {"", ""},
  };
  int k = 0;
  for (auto& c : cases) {
    std::string path = dir + "crlf" + std::to_string(k++);
    testenv_write(path, c.in);
    file_make_crlf(T(path));
    EXPECT_EQ(testenv_read(path), c.out) << "case " << k;
  }
  file_make_crlf(T(dir + "none"));
  EXPECT_FALSE(testenv_exists(dir + "none"));
}

// The folder part runs through the last slash, backslash or drive colon and the name is the rest,
// so the two joined give the path back.
TEST(Paths, FolderNameAndShortKey) {
  text_env();
  struct { const char* path; const char* folder; const char* name; } cases[] = {
      {"data/sprites/a.pcx", "data/sprites/", "a.pcx"},
      {"a.pcx", "", "a.pcx"},
      {"c:\\games\\x.prj", "c:\\games\\", "x.prj"},
      {"c:x.prj", "c:", "x.prj"},
      {"data/", "data/", ""},
      {"", "", ""},
  };
  for (auto& c : cases) {
    EXPECT_EQ(S(folder_of(T(c.path))), c.folder) << c.path;
    EXPECT_EQ(S(name_of(T(c.path))), c.name) << c.path;
  }
  // Only ASCII letters and digits are kept, at most eight: "My Car #2" loses two spaces and the
  // '#', and the byte 0xE9 is dropped.
  struct { const char* s; const char* key; } keys[] = {
      {"My Car #2", "MyCar2"}, {"abcdefghijk", "abcdefgh"}, {"--", ""}, {"\xe9t\xe9 1", "t1"},
  };
  for (auto& c : keys) EXPECT_EQ(S(short_key(T(c.s))), c.key) << c.s;

  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  EXPECT_EQ(S(folder_current()), std::string(cwd) + "/");
}

TEST_F(Files, NamesFallBackToCaseInsensitiveMatches) {
  mkdir((dir + "Sub").c_str(), 0755);
  mkdir((dir + "Sub/Deeper").c_str(), 0755);
  testenv_write(dir + "Sub/Deeper/File.TXT", "found\r\n");
  struct { std::string name; bool exists; } cases[] = {
      {dir + "Sub/Deeper/File.TXT", true},
      {dir + "sub/deeper/file.txt", true},
      {dir + "SUB\\DEEPER\\FILE.txt", true},
      {dir + "sub/deeper/other.txt", false},
      {dir + "nosuch/deeper/file.txt", false},
  };
  for (auto& c : cases) EXPECT_EQ(file_exists(T(c.name)) == -1, c.exists) << c.name;
  ASSERT_EQ(file_open_read(0, T(dir + "SUB\\deeper\\file.txt")), 1);
  file_select_input(0);
  EXPECT_EQ(S(read_line()), "found");
  file_close(0);

  // A new file goes into the existing folder of another case.
  ASSERT_EQ(file_open_write(1, T(dir + "sub\\DEEPER\\new.txt")), 1);
  file_close(1);
  EXPECT_TRUE(testenv_exists(dir + "Sub/Deeper/new.txt"));

  // A name that exists as written is used as written.
  testenv_write(dir + "Sub/Deeper/file.txt", "lower");
  char os[4096];
  file_os_name(T(dir + "Sub/Deeper/file.txt"), os, sizeof os);
  EXPECT_EQ(std::string(os), dir + "Sub/Deeper/file.txt");
  // Parts that match on disk take the disk's spelling, "sub" becoming "Sub"; the unmatched "x/"
  // stays as given.
  file_os_name(T(dir + "sub/x/"), os, sizeof os);
  EXPECT_EQ(std::string(os), dir + "Sub/x/");
}

// Entries count from 1 and read "name|size", folders as "(dir) name|0". They are copied out
// because the next folder_list call refills the same array.
static std::vector<std::string> listing_of(const std::string& folder, const char* pattern) {
  int32_t n = folder_list(T(folder), T(pattern));
  std::vector<std::string> out;
  for (int32_t i = 1; i <= n; ++i) out.push_back(S(FILES.listing[i]));
  // With a full listing of 511 this reads entry 512, so the array needs room for one past the
  // last.
  EXPECT_EQ(S(FILES.listing[n + 1]), "") << "entries after the last are empty";
  return out;
}

TEST_F(Files, ListingPutsFoldersAndFilesLowerCaseAndSorted) {
  mkdir((dir + "Maps").c_str(), 0755);
  mkdir((dir + "aux").c_str(), 0755);
  testenv_write(dir + "B.PCX", "12345");
  testenv_write(dir + "a.pcx", "");
  testenv_write(dir + "c.txt", "1");
  testenv_write(dir + "Pic.BMP", "xy");
  testenv_write(dir + "pic2.ppm", "xyz");
  testenv_write(dir + "Maps/inside.pcx", "1");

  using V = std::vector<std::string>;
  EXPECT_EQ(listing_of(dir, "*.pcx"), (V{"(dir) aux|0", "(dir) maps|0", "a.pcx|0", "b.pcx|5"}));
  // The bmp pattern takes in ppm pictures as well, and folders are listed whatever the pattern.
  EXPECT_EQ(listing_of(dir, "*.bmp"),
            (V{"(dir) aux|0", "(dir) maps|0", "pic.bmp|2", "pic2.ppm|3"}));
  // Two folders and five files; the file inside Maps is not counted.
  EXPECT_EQ(listing_of(dir, "*.*").size(), 7u);
  EXPECT_EQ(listing_of(dir, "?.pcx"), (V{"(dir) aux|0", "(dir) maps|0", "a.pcx|0", "b.pcx|5"}));
  EXPECT_EQ(listing_of(dir, "c*"), (V{"(dir) aux|0", "(dir) maps|0", "c.txt|1"}));
  EXPECT_EQ(listing_of(dir + "maps/", "*.PCX"), (V{"inside.pcx|1"}));
  EXPECT_EQ(listing_of(dir + "none/", "*.*"), V{});

  // Fields of an entry: name and size.
  listing_of(dir, "b*");
  // The two folders take entries 1 and 2, so the only match for "b*" is entry 3.
  EXPECT_EQ(S(field_get(FILES.listing[3], 1, '|')), "b.pcx");
  EXPECT_EQ(text_to_int(field_get(FILES.listing[3], 2, '|')), 5);
}

TEST_F(Files, ListingKeepsAtMost511Entries) {
  for (int i = 0; i < 530; ++i) testenv_write(dir + "f" + std::to_string(i), "");
  // Made last and sorting after every "f" name, so only the folders-first rule can bring it to the
  // front of the 531 candidates.
  mkdir((dir + "zz").c_str(), 0755);
  std::vector<std::string> got = listing_of(dir, "*.*");
  ASSERT_EQ(got.size(), 511u);
  EXPECT_EQ(got.front(), "(dir) zz|0");  // folders are listed first, so kept
}

TEST_F(Files, DeleteMatchingRemovesOnlyMatchingFiles) {
  // The folder's own name matches the pattern, yet it and its content must survive.
  mkdir((dir + "Keep.tmp").c_str(), 0755);
  testenv_write(dir + "a.tmp", "");
  testenv_write(dir + "B.TMP", "");
  testenv_write(dir + "c.txt", "");
  testenv_write(dir + "Keep.tmp/inner.tmp", "");
  delete_matching(T(dir), T("*.tmp"));
  EXPECT_FALSE(testenv_exists(dir + "a.tmp"));
  EXPECT_FALSE(testenv_exists(dir + "B.TMP"));  // listed in lower case, still found
  EXPECT_TRUE(testenv_exists(dir + "c.txt"));
  EXPECT_TRUE(testenv_exists(dir + "Keep.tmp/inner.tmp"));

  // More files than one listing holds go in later rounds.
  for (int i = 0; i < 700; ++i) testenv_write(dir + "m" + std::to_string(i) + ".del", "");
  // The folder is listed in each round too, so one listing has room for 510 of the 700 files and
  // 190 remain for the next.
  delete_matching(T(dir), T("*.del"));
  EXPECT_EQ(listing_of(dir, "*.del").size(), 1u);  // only the folder is left
}
