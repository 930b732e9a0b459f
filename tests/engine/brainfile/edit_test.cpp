// edit_test.cpp -- the brain editing run and brain selection, with the text
// editor and the file browser replaced by scripted stand-ins.
#include "../project/project_env.h"

#include <sys/stat.h>

#include <vector>

namespace {
std::vector<int32_t> editor_results;  // what the scripted editor returns, in order
std::vector<std::string> edited;      // the files it was opened on
std::string browse_answer;
int info_opened = -1;
}  // namespace

// Each opening takes the front result off the script. An empty script answers with leave, so a
// test that sets no results still sees the editing run end after one opening.
int32_t brain_text_edit(const text* path) {
  edited.push_back(str(path));
  if (editor_results.empty()) return BRAIN_EDIT_LEAVE;
  int32_t r = editor_results.front();
  editor_results.erase(editor_results.begin());
  return r;
}
// With browse_answer empty, as SetUp leaves it, this stands for a cancelled browse.
text* brain_browse(const text*, const text*) { return text_set(text_result(), browse_answer.c_str()); }
void info_panel_open(int32_t element) { info_opened = element; }

namespace {

class BrainEdit : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    editor_results.clear();
    edited.clear();
    browse_answer.clear();
    info_opened = -1;
    SETTINGS.paths[13]->length = 0;
    // The record has 48 fields: 4 here, 31 zeros for fields 5 to 35, then 13 more. The brain field
    // is only "-", since the text follows under "@0" and the load gives the element a brain file
    // of its own.
    std::string r = "e|./a.v3d|./sounds/null_.wav|-";
    for (int f = 5; f <= 35; ++f) r += "|0";
    r += "|11|0|0/1|4096/2/50/0|0||1.000|1.000|1.000|4|2|136|0";
    spit(dir + "p/e.prj", ";v1.0\r\n1\r\n" + r + "\r\n||\r\n@0\r\nmove(element)\r\n");
    ASSERT_EQ(project_load(tx(dir + "p/e.prj")), 1);
  }
};

TEST_F(BrainEdit, ExternalEditorRunsThenTheHeaderIsChecked) {
  // The doubled backslashes leave \r\n for the shell's printf to turn into CR LF, so the added
  // line ends like the others in the brain.
  spit(dir + "ed.sh", "#!/bin/sh\nprintf 'userint z=4\\r\\n' >> \"$1\"\n");
  chmod((dir + "ed.sh").c_str(), 0755);
  text_set(SETTINGS.paths[13], (dir + "ed.sh").c_str());
  brain_edit_element(0);
  EXPECT_TRUE(edited.empty());  // the engine's editor is not used
  EXPECT_EQ(slurp(field(0, F_BRAIN)), "move(element)\r\nuserint z=4\r\n");
  // The header line userint z=4 supplies the 4 in the third place. The second place follows the
  // declaring word: 2 for userint here, 4 for userdeg in the loading test.
  EXPECT_EQ(field(0, F_PARAMETERS), "1/2/4/1020");
  EXPECT_EQ(field(0, F_INFO_PARAM), "0");
  EXPECT_EQ(field(0, F_SIGNATURE), std::to_string(brain_header_signature(brain_path(0))));
}

TEST_F(BrainEdit, SaveAsCopiesIntoTheLibraryAndReturnsToTheEditor) {
  // The name is cut at its first '.' and gets .brn, so "mine.old" is saved as mine.brn, over the
  // file written below.
  text_set(&BRAINFILES.last_saved_name, "mine.old");
  spit(dir + "p/brains/mine.brn", "old\r\n");
  editor_results = {BRAIN_EDIT_SAVE_AS, BRAIN_EDIT_RETURN, BRAIN_EDIT_LEAVE};
  brain_edit_element(0);
  EXPECT_EQ(edited.size(), 3u);
  EXPECT_EQ(slurp(dir + "p/brains/mine.brn"), "move(element)\r\n");  // overwrite confirmed
  // A name cannot leave the library folder.
  text_set(&BRAINFILES.last_saved_name, "up/../../escape");
  // Cut at the first '.', this name leaves "up/", and the slash becomes '_', which gives up_.brn
  // inside the library.
  editor_results = {BRAIN_EDIT_SAVE_AS, BRAIN_EDIT_LEAVE};
  brain_edit_element(0);
  EXPECT_TRUE(testenv_exists(dir + "p/brains/up_.brn"));
  // A name that is empty before its first '.' saves nothing.
  text_set(&BRAINFILES.last_saved_name, "../escape");
  editor_results = {BRAIN_EDIT_SAVE_AS, BRAIN_EDIT_LEAVE};
  brain_edit_element(0);
  EXPECT_FALSE(testenv_exists(dir + "p/brains/.brn"));
}

TEST_F(BrainEdit, LoadingAnotherBrainStartsAgainWithIt) {
  spit(dir + "lib/other.brn", "userdeg turn=90\r\nturn(element)\r\n");
  browse_answer = dir + "lib/other.brn";
  editor_results = {BRAIN_EDIT_LOAD, BRAIN_EDIT_LEAVE};
  std::string before = field(0, F_BRAIN);
  brain_edit_element(0);
  ASSERT_EQ(edited.size(), 2u);
  EXPECT_EQ(edited[0], before);
  EXPECT_EQ(edited[1], field(0, F_BRAIN));
  EXPECT_NE(field(0, F_BRAIN), dir + "lib/other.brn");  // a private copy
  EXPECT_EQ(slurp(field(0, F_BRAIN)), "userdeg turn=90\r\nturn(element)\r\n");
  EXPECT_EQ(field(0, F_PARAMETERS), "1/4/90/1020");
  // SetUp left -1 here, so 0 shows that the panel was opened for this element.
  EXPECT_EQ(info_opened, 0);
  EXPECT_EQ(str(&BRAINFILES.last_chosen), dir + "lib/other.brn");
}

TEST_F(BrainEdit, MissingBrainIsRecreatedFromTheNullBrain) {
  spit(dir + "p/brains/null_.brn", "; empty\r\n");
  std::remove(field(0, F_BRAIN).c_str());
  brain_edit_element(0);
  EXPECT_EQ(slurp(field(0, F_BRAIN)), "; empty\r\n");
  // A cancelled browse changes nothing.
  std::string path = field(0, F_BRAIN);
  EXPECT_EQ(brain_select(0), 0);
  EXPECT_EQ(field(0, F_BRAIN), path);
}

}  // namespace
