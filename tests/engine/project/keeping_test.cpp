// keeping_test.cpp -- projects never lose content on load and save: line
// ends of any kind, settings lines that look like the brain section, '@'
// typed into a brain, the working folder's text inside names, records that
// grow past a text with a long installation folder, and saves that fail.
#include "project_env.h"

#include "brain/compiler.h"

#include <sys/stat.h>

#include <vector>

namespace {

// The tests build small project files as text, load them through the engine's tables and compare
// what comes back: fields, the brain files on disk and the saved bytes. Most repeat load and save
// for a second round, so that damage done by the first save shows up when its own output is
// loaded.
class Keeping : public ProjectTest {
 protected:
  std::vector<std::string> brains() {
    std::vector<std::string> out;
    for (int e = 0; e < project_element_count(); ++e) out.push_back(slurp(str(brain_path(e))));
    return out;
  }
};

// Builds a 40-field record: the name and three texts fill fields 1 to 4, and the type lands in
// field 36 between zeros.
std::string record_line(const std::string& name, int type) {
  std::string r = name + "|./visuals/box.v3d|./sounds/null_.wav|-";
  for (int f = 5; f <= 35; ++f) r += "|0";
  r += "|" + std::to_string(type);
  for (int f = 37; f <= 40; ++f) r += "|0";
  return r;
}

// The settings line must bring its own line end, because "@0" follows it directly. That lets a
// caller end it in LF or in a stray marker.
std::string three_elements(const std::string& settings_line) {
  return ";v1.0\r\n3\r\n" + record_line("A", 11) + "\r\n" + record_line("B", 11) + "\r\n" +
         record_line("C", 11) + "\r\n" + settings_line + "@0\r\na=1\r\n@1\r\nb=2\r\n@2\r\nc=3\r\n";
}

// The second settings line itself ends in "@0", so the file holds that marker twice in a row.
// Taking the first one for the start of the brains would shift or spoil them; the repetitions
// value 2 must also survive.
TEST_F(Keeping, SettingsLinesThatEndOddlyKeepEveryBrainInPlace) {
  const std::vector<std::string> want = {"a=1\r\n", "b=2\r\n", "c=3\r\n"};
  for (const std::string settings : {"./images/sky.bmp|2|12\n", "./images/sky.bmp|2|12@0\r\n"}) {
    spit(dir + "p/a.prj", three_elements(settings));
    for (int round = 0; round < 2; ++round) {
      project_clear();
      ASSERT_EQ(project_load(tx(dir + "p/a.prj")), 1);
      ASSERT_EQ(project_element_count(), 3);
      EXPECT_EQ(brains(), want) << settings << " round " << round;
      EXPECT_EQ(PROJECT.repetitions, 2);
      ASSERT_EQ(project_save(tx(dir + "p/a.prj")), 1);
    }
  }
}

TEST_F(Keeping, ProjectWithLfLineEndsLoadsWholeAndSavesBackCrLf) {
  const std::string installed = std::string(ZELKO_ROOT) + "/projects/demo/";
  const std::string crlf = slurp(installed + "demo.prj");
  std::string lf;
  // Drops a CR only when an LF follows, so a lone CR would stay in the text.
  for (size_t i = 0; i < crlf.size(); ++i)
    if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) lf += crlf[i];
  ASSERT_NE(lf, crlf);
  spit(dir + "projects/demo/demo.prj", crlf);
  // The CRLF file is loaded first to collect the expected values, before project_clear and the
  // second load replace them.
  ASSERT_EQ(project_load(tx(dir + "projects/demo/demo.prj")), 1);
  const int count = project_element_count();
  std::vector<std::string> records, want_brains;
  for (int e = 0; e < count; ++e) {
    records.push_back(field(e, F_NAME) + field(e, F_PARAMETERS) + field(e, F_SIGNATURE) + field(e, 50));
    std::string b = slurp(str(brain_path(e))), plain;
    // Brain files keep the line ends of the project they came from, so the expected text is the
    // CRLF brain without its CRs. Only the project save turns them back into CRLF.
    for (char ch : b) if (ch != '\r') plain += ch;
    want_brains.push_back(plain);
  }
  const std::string background = str(&PROJECT.background), globals = str(&PROJECT.synced_globals);
  project_clear();
  spit(dir + "projects/demo/lf.prj", lf);
  ASSERT_EQ(project_load(tx(dir + "projects/demo/lf.prj")), 1);
  ASSERT_EQ(project_element_count(), count);
  for (int e = 0; e < count; ++e) {
    EXPECT_EQ(field(e, F_NAME) + field(e, F_PARAMETERS) + field(e, F_SIGNATURE) + field(e, 50), records[e]);
    EXPECT_EQ(slurp(str(brain_path(e))), want_brains[e]) << field(e, F_NAME);
  }
  EXPECT_EQ(str(&PROJECT.background), background);
  EXPECT_EQ(str(&PROJECT.synced_globals), globals);
  ASSERT_EQ(project_save(tx(dir + "projects/demo/back.prj")), 1);
  EXPECT_EQ(slurp(dir + "projects/demo/back.prj"), crlf);
}

TEST_F(Keeping, WorkingFolderInsideANameStaysAsWritten) {
  std::string file = three_elements("|1|\r\n");
  const std::string name = "Copy of " + dir + "sprites";
  // The +2 steps over the CR and LF, so just the one-letter name "A" is replaced.
  file.replace(file.find("\r\nA|") + 2, 1, name);
  spit(dir + "p/a.prj", file);
  for (int round = 0; round < 2; ++round) {
    project_clear();
    ASSERT_EQ(project_load(tx(dir + "p/a.prj")), 1);
    EXPECT_EQ(field(0, F_NAME), name);
    // The "./" of a path field does become the working folder on load, and the save must undo that
    // without shortening the same folder text in the name.
    EXPECT_EQ(field(0, F_ASPECT), dir + "visuals/box.v3d");
    ASSERT_EQ(project_save(tx(dir + "p/a.prj")), 1);
    EXPECT_EQ(slurp(dir + "p/a.prj"), file);
  }
}

// A 1,000-character record: with the working folder in place of its three
// "./" paths it passes a text, yet it saves back whole with its brain.
TEST_F(Keeping, LongRecordsRoundTripWithALongInstallationFolder) {
  // Adds 242 characters to dir. Each leading "./" replaced by this folder grows the record by at
  // least 240, so two paths already take 1000 characters to 1480 or more, past the 1020 limit.
  const std::string folder = dir + std::string(180, 'i') + "/" + std::string(60, 'n') + "/";
  text_set(ENGINE.working_folder, folder.c_str());
  std::string head = "Long|./visuals/box.v3d|./sounds/beep.wav|-";
  for (int f = 5; f <= 34; ++f) head += "|0";
  const std::string tail = "|11|0/0/639/479|0/1/0|4096/2/50/1|-1234567||1.000|2.000|0.500|0|0|136|0|balls|1";
  // The filler takes up field 35; the extra 1 subtracted is the separator in front of it.
  const std::string r = head + "|" + std::string(1000 - head.size() - 1 - tail.size(), 'p') + tail;
  ASSERT_EQ(r.size(), 1000u);
  const std::string file = ";v1.0\r\n2\r\n" + record_line("First", 11) + "\r\n" + r + "\r\n|1|\r\n@0\r\nx=1\r\n@1\r\n"
                           "var speed=5\r\nspeed=speed+1\r\n";
  spit(folder + "projects/long.prj", file);
  for (int round = 0; round < 2; ++round) {
    project_clear();
    ASSERT_EQ(project_load(tx(folder + "projects/long.prj")), 1);
    ASSERT_EQ(project_element_count(), 2);
    EXPECT_EQ(brains(), (std::vector<std::string>{"x=1\r\n", "var speed=5\r\nspeed=speed+1\r\n"}));
    EXPECT_EQ(field(1, F_ASPECT), folder + "visuals/box.v3d");
    ASSERT_EQ(project_save(tx(folder + "projects/long.prj")), 1);
    EXPECT_EQ(slurp(folder + "projects/long.prj"), file) << round;
  }
  // A change while loaded reaches the file; the rest of the record stays.
  ASSERT_EQ(record_set_field(1, F_POS, tx("7.000")), 1);
  ASSERT_EQ(project_save(tx(folder + "projects/long.prj")), 1);
  std::string changed = r;
  // In "|-|0|" the offset 3 is the zero of field 5, the one F_POS sets. The search below includes
  // the line ends, so the whole record must match, not just the changed field.
  changed.replace(changed.find("|-|0|") + 3, 1, "7.000");
  EXPECT_NE(slurp(folder + "projects/long.prj").find("\r\n" + changed + "\r\n"), std::string::npos);
}

TEST_F(Keeping, RecordLongerThanATextInTheFileIsReported) {
  // The extra field of 1200 characters alone exceeds the limit. Loading still succeeds with both
  // elements, and the message must name element 1 and not its short neighbour.
  std::string r = record_line("Huge", 11) + "|" + std::string(1200, 'z');
  spit(dir + "p/a.prj", ";v1.0\r\n2\r\n" + record_line("A", 11) + "\r\n" + r + "\r\n||\r\n@0\r\n@1\r\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(project_load(tx(dir + "p/a.prj")), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(project_element_count(), 2);
  EXPECT_NE(err.find("Element 1: record longer than 1020 characters, cut"), std::string::npos) << err;
  EXPECT_EQ(err.find("Element 0:"), std::string::npos) << err;
}

}  // namespace

namespace {

// Compiler messages count the lines of a brain whose lines end in LF.
TEST_F(Keeping, BrainLinesEndedByLfAreCountedInMessages) {
  // The faulty statement is the third line of the brain, after a declaration and a note, so the
  // message must end in "(3)". Without counting LF as a line end, the number would be wrong. The
  // one brain that fails makes brains_compile_all return 1.
  spit(dir + "p/a.prj", ";v1.0\n1\n" + record_line("A", 11) + "\n|1|\n@0\nvar a=0\n; note\na=a+\n");
  ASSERT_EQ(project_load(tx(dir + "p/a.prj")), 1);
  EXPECT_EQ(slurp(str(brain_path(0))), "var a=0\n; note\na=a+\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(brains_compile_all(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("a=a+ (3)"), std::string::npos) << err;
}

}  // namespace
