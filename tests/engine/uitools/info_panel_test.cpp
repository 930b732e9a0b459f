// Info panel: page navigation over user parameters (var lines skipped),
// value edits of each kind into field 35, reset, apply to group, fields
// 45/46, the description panel, the element chooser and the texts it shows.
#include <gtest/gtest.h>

#include "brain/brainfile.h"
#include "tools/info_panel.h"
#include "uitools_support.h"

namespace {

// Four lines declare parameters, numbered 0 to 3 in file order. The var line takes number 2 but
// gets no page, which the paging tests depend on. Where the comments stand matters too: the
// description test expects reading to stop at the usermet line.
const char* const BRAIN =
    "; Follows a target.\r\n"
    ";   Second line.\r\n"
    "userint speed=5 ; steps\r\n"
    "; how fast\r\n"
    "usermet dist=1.5\r\n"
    "; how far\r\n"
    "var counter=0\r\n"
    "userele target=1\r\n"
    "; whom to follow\r\n"
    "move(element)\r\n";

// These must follow the order of the declarations in BRAIN; COUNTER is listed so that TARGET
// becomes 3.
enum { SPEED, DIST, COUNTER, TARGET };

struct InfoPanel : ::testing::Test {
  std::string dir, brain;
  void SetUp() override {
    tools_setup();
    dir = scratch_folder();
    brain = dir + "follow.brn";
    // Written anew for each test, since one of them overwrites the file with other headers.
    write_file(brain, BRAIN);
  }
  // Elements of one brain; group, signature and the group marker per element.
  void elements(int n, int marker = 0, const std::vector<std::string>& groups = {},
                const std::vector<std::string>& signatures = {}) {
    // Groups and signatures not given default to "g" and "77", so elements match each other unless
    // a test says otherwise. Only element 0 carries the marker.
    std::vector<std::vector<Field>> e;
    for (int i = 0; i < n; ++i)
      e.push_back({{F_NAME, "box (" + std::to_string(i) + ")"}, {F_BRAIN, brain}, {F_TYPE, "1"},
                   {F_GROUP, i < (int)groups.size() ? groups[i] : "g"},
                   {F_SIGNATURE, i < (int)signatures.size() ? signatures[i] : "77"},
                   {F_GROUP_MARKER, i == 0 ? std::to_string(marker) : "0"}});
    set_elements(e);
    // Parsing works by element number, so it can only follow set_elements. It gives every element
    // a parameter table with the brain's defaults.
    for (int i = 0; i < n; ++i) brain_parse_header(i);
  }
  std::string value(int e, int p) { return S(param_value(e, p)); }
};

TEST_F(InfoPanel, PagesSkipVarsWrapAndAreRemembered) {
  elements(1);
  ASSERT_EQ(param_count(0), 4);
  struct Case { const char* name; std::string start45, start46; std::vector<int> keys; const char* f45; const char* f46; };
  // Field 45 holds the parameter number and field 46 the page number, which fall apart after the
  // var: parameters 0, 1 and 3 are pages 0, 1 and 2. Two steps on from the start therefore give 3
  // and 2.
  const Case cases[] = {
      {"opened and closed", "0", "0", {}, "0", "0"},
      {"one page on", "0", "0", {SC_PGDN}, "1", "1"},
      {"var skipped without a page", "0", "0", {SC_PGDN, SC_PGDN}, "3", "2"},
      {"last wraps to first", "0", "0", {SC_PGDN, SC_PGDN, SC_PGDN}, "0", "0"},
      {"back from the first wraps to the last", "0", "0", {SC_PGUP}, "3", "2"},
      {"back over the var", "0", "0", {SC_PGUP, SC_PGUP}, "1", "1"},
      {"reopened where it was left", "3", "2", {}, "3", "2"},
      {"reopened, then on", "3", "2", {SC_PGDN}, "0", "0"},
  };
  for (const Case& c : cases) {
    record_set_field(0, F_INFO_PARAM, T(c.start45));
    record_set_field(0, F_INFO_PAGE, T(c.start46));
    tool_input_clear();
    for (int k : c.keys) key(0, k);
    info_panel_edit(0);
    EXPECT_EQ(field(0, F_INFO_PARAM), c.f45) << c.name;
    EXPECT_EQ(field(0, F_INFO_PAGE), c.f46) << c.name;
  }
  // The ">>" and "<<" buttons move like the keys.
  record_set_field(0, F_INFO_PARAM, T("0"));
  record_set_field(0, F_INFO_PAGE, T("0"));
  tool_input_clear();
  // Forward twice and back once goes through parameters 1, 3 and 1, so the buttons have to skip
  // the var in both directions.
  click(335, 433);
  click(335, 433);
  click(305, 433);
  info_panel_edit(0);
  EXPECT_EQ(field(0, F_INFO_PARAM), "1");
  EXPECT_EQ(field(0, F_INFO_PAGE), "1");
}

TEST_F(InfoPanel, ValueEditsOfEachKindGoIntoTheTable) {
  struct Case { const char* name; int start; std::vector<std::pair<int, int>> keys; int param; const char* expect; };
  // Keys are pairs of character and scan code. Typing appends to the value shown: Backspace
  // empties the 5 before 7 and 0 make 70, while 1.5 followed by 0 becomes 1.50. The slash
  // separates items inside field 35 and the bar separates fields of a record, so storing either
  // would break up the table.
  const Case cases[] = {
      {"integer replaced", SPEED, {{8, 14}, {'7', 8}, {'0', 11}}, SPEED, "70"},
      {"metres extended", DIST, {{'0', 11}}, DIST, "1.50"},
      {"editing ends with PgDn and stays", SPEED, {{'9', 10}, {0, SC_PGDN}, {'1', 2}}, SPEED, "59"},
      {"the next page edits the next value", SPEED, {{0, SC_PGDN}, {'1', 2}}, DIST, "1.51"},
      {"separators are never stored", SPEED, {{'/', 53}, {'|', 43}}, SPEED, "5"},
  };
  for (const Case& c : cases) {
    // Rebuilding the element brings back the defaults, so no case sees the edits of the one
    // before.
    elements(1);
    record_set_field(0, F_INFO_PARAM, T(std::to_string(c.start)));
    tool_input_clear();
    for (auto& k : c.keys) key(k.first, k.second);
    info_panel_edit(0);
    EXPECT_EQ(value(0, c.param), c.expect) << c.name;
    // A value that upset the table's layout would show up here as a different count.
    EXPECT_EQ(param_count(0), 4) << c.name;
  }
  // An element parameter is chosen in the element chooser.
  elements(5);
  // Parameter 3 is the userele line, whose default is 1.
  record_set_field(0, F_INFO_PARAM, T("3"));
  tool_input_clear();
  click(300, 375);            // the value button: the chooser opens
  // Chooser rows are 24 pixels high and row 0 holds no element, so row 4 is the fourth element,
  // number 3.
  click(104, 24 * 4 + 10);    // column 0, row 4: element 3
  info_panel_edit(0);
  EXPECT_EQ(value(0, TARGET), "3") << field(0, F_PARAMETERS);
  EXPECT_EQ(value(0, SPEED), "5");
}

TEST_F(InfoPanel, ResetRestoresDefaultsAndGroupApply) {
  elements(1);
  tool_input_clear();
  // Two parameters are changed, speed to 58 and dist to 1.52, before Reset is pressed on the page
  // of dist. Both must return to their defaults, so Reset is not limited to the parameter shown.
  key('8', 9);
  key(0, SC_PGDN);
  key('2', 3);
  click(320, 150);  // "Reset"; the question is answered " YES " headless
  info_panel_edit(0);
  EXPECT_EQ(value(0, SPEED), "5");
  EXPECT_EQ(value(0, DIST), "1.5");

  // Same group and signature get the value; other groups or headers do not.
  elements(4, 1, {"g", "g", "h", "g"}, {"77", "77", "77", "78"});
  tool_input_clear();
  key('3', 4);
  click(440, 375);  // "Apply Setting To Group" (the value box moved left)
  info_panel_edit(0);
  // The 3 is appended to the default 5 and gives 53.
  const char* expect[] = {"53", "53", "5", "5"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(value(i, SPEED), expect[i]) << "element " << i;
  EXPECT_EQ(value(1, DIST), "1.5") << "only the current parameter";
}

TEST_F(InfoPanel, ButtonsAndDescriptionPanel) {
  // One user parameter: value 0, "Reset" 1, "Apply Setting To Group" 2.
  write_file(brain, "; One.\r\nuserint n=4\r\nvar a=1\r\n");
  elements(1, 2);
  // With no input queued the panel draws itself and returns, and its control rectangles can still
  // be read from CONTROLS.
  tool_input_clear();
  info_panel_edit(0);
  EXPECT_EQ(CONTROLS.rect[0][1], 360);
  // The top bit of the 16 is masked out, so only the position itself is compared.
  EXPECT_EQ(CONTROLS.rect[0][0] & 0x7FFF, 200) << "marker 2 keeps the value box at 200";
  EXPECT_EQ(CONTROLS.rect[1][0], 270);
  EXPECT_EQ(CONTROLS.rect[2][0], 342);
  EXPECT_EQ(CONTROLS.rect[3][0], -1) << "no page buttons";

  // Only var lines: the description panel; the remembered page is kept.
  write_file(brain, "; Counts.\r\nvar a=1\r\nvar b=2\r\n");
  elements(1);
  // 7 is no valid parameter number for a brain with two, so it would change if the panel corrected
  // or rewrote the field.
  record_set_field(0, F_INFO_PARAM, T("7"));
  snapshots_start();
  hover(0, 0);
  info_panel_edit(0);
  int bg = panel_colour(PANEL_COLOUR_BACKGROUND);
  EXPECT_GT(snap_count(0, 40, 120, 600, 150, bg), 1000) << "panel (20,100)-(620,371)";
  EXPECT_EQ(snap_count(0, 40, 20, 600, 60, bg), 0) << "no parameter page";
  EXPECT_EQ(field(0, F_INFO_PARAM), "7");
  tool_input_watch(0);

  // A missing brain: nothing at all.
  elements(1);
  // The field is changed after elements() has parsed the existing file, so the panel has to notice
  // the missing brain itself, even though a table is already there.
  record_set_field(0, F_BRAIN, T(dir + "gone.brn"));
  record_set_field(0, F_INFO_PARAM, T("2"));
  key(0, SC_PGDN);
  info_panel_edit(0);
  EXPECT_EQ(field(0, F_INFO_PARAM), "2");
  // The PgDn is still waiting, which shows that the panel returned before reading any input.
  EXPECT_EQ(tool_input_pending(), 1);
}

TEST_F(InfoPanel, TextsTheyShow) {
  // The index is the type number; type 4 has no name and gives an empty text.
  const char* types[] = {"CAMERA-type element", "3D-SHAPE-type element", "FLAT-SHAPE-type element",
                         "SHADOW-type element", "", "SPRITE-type element", "FRAME-type element",
                         "BACKGROUND-type element", "COUNTER-type element", "TRACK-type element",
                         "LIGHT-type element", "VISUAL-type element", "BOUNDARY-type element"};
  for (int t = 0; t <= 12; ++t) EXPECT_EQ(S(info_type_name(t)), types[t]) << t;
  // Every line with a comment counts, a header line too, up to the first without.
  EXPECT_EQ(S(brain_description(T(brain))), "Follows a target. Second line. steps how fast");
  // The first line has no comment, so the description ends before it begins and the later comment
  // is not used.
  write_file(dir + "none.brn", "move(element)\r\n; later\r\n");
  EXPECT_EQ(S(brain_description(T(dir + "none.brn"))), "");
  EXPECT_EQ(S(brain_description(T(dir + "missing.brn"))), "");
  elements(1);
  EXPECT_EQ(S(info_title(0)), "box (0) (3D-SHAPE-type element)");
  struct G { const char* name; const char* group; };
  // The name is cut at its first bracket and trimmed at both ends: "a b(c)d" keeps its inner space
  // and loses the d, and "(x)" leaves nothing.
  const G groups[] = {{"wall (3)", "wall"}, {"  tree  ", "tree"}, {"(x)", ""}, {"a b(c)d", "a b"}};
  for (const G& g : groups) {
    set_elements({{{F_NAME, g.name}}});
    EXPECT_EQ(S(element_group_name(0)), g.group) << g.name;
  }
}

TEST_F(InfoPanel, ElementChooserPagesShadingAndPicks) {
  std::vector<std::vector<Field>> e;
  // Elements 0 and 1 form group a, element 2 is alone in b0 and elements 3 to 5 are b1, since i /
  // 3 rounds down.
  for (int i = 0; i < 60; ++i) e.push_back({{F_NAME, i < 2 ? "a (" + std::to_string(i) + ")" : "b" + std::to_string(i / 3)}});
  set_elements(e);
  struct Case { const char* name; int current; std::vector<std::pair<int, int>> clicks; int expect; };
  // A column holds 19 elements in rows 1 to 19, so column 1, row 2 is 19 + 1 = 20. Three columns
  // make 57 to a page, so the second page starts at 57 and has only three elements; its row 5
  // would be number 61 and is ignored. An x of -RIGHT stands for a right click.
  const Case cases[] = {
      {"left click in column 1, row 2", 0, {{212 + 50, 24 * 2 + 5}}, 20},
      {"right click turns the page", 0, {{-RIGHT, 0}, {50, 30}}, 57},
      {"starts on the current element's page", 58, {{50, 54}}, 58},
      {"after the last page the first", 58, {{-RIGHT, 0}, {50, 30}}, 0},
      {"below the last element is ignored", 58, {{50, 24 * 5 + 5}, {50, 30}}, 57},
      {"nothing picked keeps the current", 5, {}, 5},
  };
  for (const Case& c : cases) {
    tool_input_clear();
    for (auto& k : c.clicks) {
      if (k.first == -RIGHT) click(300, 300, RIGHT);
      else click(k.first, k.second);
    }
    EXPECT_EQ(element_chooser(c.current), c.expect) << c.name;
  }
  // Shading follows group names; the current element is marked.
  snapshots_start();
  hover(0, 0);
  element_chooser(1);
  // Shading alternates whenever the group name changes. Rows 1, 2, 3 and 6 are sampled, which are
  // elements 0, 1, 2 and 5; the mark of the current element replaces the shade of its group.
  EXPECT_EQ(snapshots()[0][(24 + 5) * 640 + 100], CHOOSER_FILL) << "group a is not shaded";
  EXPECT_EQ(snapshots()[0][(48 + 5) * 640 + 100], CHOOSER_CURRENT) << "current element 1";
  EXPECT_EQ(snapshots()[0][(72 + 5) * 640 + 100], CHOOSER_SHADE) << "group b0 shaded";
  EXPECT_EQ(snapshots()[0][(144 + 5) * 640 + 100], CHOOSER_FILL) << "group b1 not";
  tool_input_watch(0);
}

}  // namespace
