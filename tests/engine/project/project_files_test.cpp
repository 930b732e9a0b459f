// project_files_test.cpp -- loading and saving projects, resources and
// collision map files: round trips, path forms, limits and bad input.
#include "project_env.h"

#include <set>

namespace {

// Writes project, collision map and resource files into the working folder, loads them with
// project_load or resource_load, checks the results in the global element table, PROJECT and
// BLOCKS, and in many tests saves again to compare bytes. The .col file must be in place before
// the load, because the project brings in the map that shares its base name. col_pattern supplies
// that map and R supplies 36-field records, so expected values can be worked out by hand.
// Table-driven tests that need a fresh start call project_clear between cases, as the globals
// outlive one load.
std::string col_pattern() {
  std::string m(65536, '\0');
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) m[256 * i + j] = (char)(1 + i + j);
  const int32_t settings[9] = {100, 900, 0x123456, 2000, 40, 300, 2, 0, 50};
  memcpy(&m[65024], settings, sizeof settings);
  return m;
}

class ProjectFiles : public ProjectTest {};

TEST_F(ProjectFiles, EngineWrittenProjectSavesBackByteIdentical) {
  for (const char* name : {"three.prj"}) {
    // Only the .prj path is passed on: loading a.prj also reads a.col, and saving b.prj also
    // writes b.col.
    spit(dir + "p/a.prj", fixture(name));
    spit(dir + "p/a.col", col_pattern());
    ASSERT_EQ(project_load(tx(dir + "p/a.prj")), 1);
    ASSERT_EQ(project_element_count(), 3);
    ASSERT_EQ(project_save(tx(dir + "p/b.prj")), 1);
    EXPECT_EQ(slurp(dir + "p/b.prj"), fixture(name)) << name;
    EXPECT_EQ(slurp(dir + "p/b.col"), col_pattern());
  }
}

TEST_F(ProjectFiles, LoadedFieldsAndSettings) {
  spit(dir + "p/a.prj", fixture("three.prj"));
  spit(dir + "p/a.col", col_pattern());
  ASSERT_EQ(project_load(tx(dir + "p/a.prj")), 1);
  EXPECT_EQ(str(&PROJECT.header), "v1.0");
  EXPECT_EQ(field(0, F_NAME), "Camera");
  EXPECT_EQ(field(0, F_ASPECT), dir + "cameras/default_.03d");
  EXPECT_EQ(field(1, F_ASPECT), dir + "visuals/ball.v3d");
  EXPECT_EQ(field(2, F_SOUND), dir + "sounds/beep.wav");
  EXPECT_EQ(field(1, F_TYPE), "11");
  EXPECT_EQ(field(2, F_AREA), "0/0/639/479");
  EXPECT_EQ(str(&PROJECT.background), dir + "images/sky.bmp");
  EXPECT_EQ(PROJECT.repetitions, 2);
  EXPECT_EQ(str(&PROJECT.synced_globals), "12,40(2)");
  EXPECT_EQ(PROJECT.visibility.fog_start, 100);
  EXPECT_EQ(PROJECT.visibility.fog_end, 900);
  EXPECT_EQ(PROJECT.visibility.background_bottom, 300);
  // Row 0, column 1 holds 1 + 0 + 1 = 2 and row 1, column 2 holds 1 + 1 + 2 = 4, so swapped rows
  // and columns would show up here.
  EXPECT_EQ(BLOCKS.collision_map[1], 2);
  EXPECT_EQ(BLOCKS.collision_map[256 + 2], 4);
}

TEST_F(ProjectFiles, EditorFormLoadsAndSavesInEngineForm) {
  spit(dir + "p/e.prj", fixture("editor.prj"));
  ASSERT_EQ(project_load(tx(dir + "p/e.prj")), 1);
  EXPECT_EQ(field(2, F_ASPECT), dir + "sprites/score.pcx");
  EXPECT_EQ(field(2, F_SOUND), dir + "sounds/beep.wav");
  ASSERT_EQ(project_save(tx(dir + "p/f.prj")), 1);
  // The editor form is not kept: once loaded, the project has the same content as three.prj and is
  // saved with the same bytes.
  EXPECT_EQ(slurp(dir + "p/f.prj"), fixture("three.prj"));
}

TEST_F(ProjectFiles, MissingFileGivesTheDefaultCamera) {
  // A failed load returns 0 but still leaves a usable table of one camera, so the result alone
  // does not tell whether elements exist.
  EXPECT_EQ(project_load(tx(dir + "nothing/here.prj")), 0);
  ASSERT_EQ(project_element_count(), 1);
  EXPECT_EQ(record(0), "Camera|" + dir +
                           "cameras/default_.03d|./sounds/null_.wav|-|0|0|0|0|0|0|0.000|0|0.000|0|0|0|"
                           "0.000|0.000|0.000|0|0|0|0.000|0.000|0.000|0|0|0|0|0|1|0|1|0|1/1/2/1020|0|"
                           "160/120/479/359/0/20&40/7|0/1|4096/2/50/0|14815378");
  EXPECT_FALSE(testenv_exists(dir + "nothing"));  // loading writes nothing
}

// Small projects written by hand, each with what loading must make of it.
struct LayoutCase {
  const char* name;
  std::string file;
  int elements;
  // Compared with the file that the last element's F_BRAIN field names, not with the project text.
  std::string brain_of_last;  // working copy content of the last element
  std::string saved;          // expected save ("" = same as file)
};

std::string R(const std::string& name, const std::string& type = "11") {
  std::string r = name + "|./a.v3d|./sounds/null_.wav|-";
  // Adds 31 zeros for fields 5 to 35, so that the type lands in field 36, the field a line needs
  // to count as a record.
  for (int f = 5; f <= 35; ++f) r += "|0";
  return r + "|" + type;
}

TEST_F(ProjectFiles, LayoutCases) {
  // The settings line that follows the records; its second item is the number of repetitions.
  const std::string s = "|1|\r\n";
  // The cases with their own saved text show what a save normalises: only the last header line
  // survives, a missing one becomes ";", repetitions that are 0 or not a number become 1, elements
  // without a brain block get an empty one, and a last brain line gets its CR LF. In the truncated
  // case the 40 characters left of record b are taken as the settings line, of which three items
  // remain, the second turned into 1.
  const LayoutCase cases[] = {
      {"three elements", ";h\r\n3\r\n" + R("a") + "\r\n" + R("b") + "\r\n" + R("c") + "\r\n" + s +
                             "@0\r\nx=1\r\n@1\r\ny=2\r\n@2\r\nz=3\r\n",
       3, "z=3\r\n", ""},
      {"empty brain in the middle", ";h\r\n2\r\n" + R("a") + "\r\n" + R("b") + "\r\n" + s + "@0\r\n@1\r\nq\r\n",
       2, "q\r\n", ""},
      {"no header line", "2\r\n" + R("a") + "\r\n" + s + "@0\r\nw\r\n", 1, "w\r\n",
       ";\r\n1\r\n" + R("a") + "\r\n" + s + "@0\r\nw\r\n"},
      {"several header lines", ";one\r\n;two\r\n1\r\n" + R("a") + "\r\n" + s + "@0\r\n", 1, "",
       ";two\r\n1\r\n" + R("a") + "\r\n" + s + "@0\r\n"},
      {"repetitions 0 read as 1", ";h\r\n1\r\n" + R("a") + "\r\n|0|\r\n@0\r\n", 1, "",
       ";h\r\n1\r\n" + R("a") + "\r\n|1|\r\n@0\r\n"},
      {"fewer brain blocks than elements", ";h\r\n2\r\n" + R("a") + "\r\n" + R("b") + "\r\n" + s + "@0\r\nk\r\n",
       2, "", ";h\r\n2\r\n" + R("a") + "\r\n" + R("b") + "\r\n" + s + "@0\r\nk\r\n@1\r\n"},
      {"no brain section", ";h\r\n1\r\n" + R("a") + "\r\n" + s, 1, "",
       ";h\r\n1\r\n" + R("a") + "\r\n" + s + "@0\r\n"},
      {"last brain line without CR LF", ";h\r\n1\r\n" + R("a") + "\r\n" + s + "@0\r\nend", 1, "end",
       ";h\r\n1\r\n" + R("a") + "\r\n" + s + "@0\r\nend\r\n"},
      {"short record ends the list", ";h\r\n2\r\n" + R("a") + "\r\nonly|three|fields\r\n" + R("b") + "\r\n@0\r\n", 1, "",
       ";h\r\n1\r\n" + R("a") + "\r\nonly|1|fields\r\n@0\r\n"},  // it is read as the settings line
      {"truncated inside a record", ";h\r\n2\r\n" + R("a") + "\r\n" + R("b").substr(0, 40), 1, "",
       ";h\r\n1\r\n" + R("a") + "\r\nb|1|./sounds/null_.wav\r\n@0\r\n"},
      {"header line at the text capacity", ";" + std::string(1019, 'h') + "\r\n1\r\n" + R("a") + "\r\n" + s + "@0\r\n",
       1, "", ""},
      {"settings line missing", ";h\r\n1\r\n" + R("a") + "\r\n@0\r\nm\r\n", 1, "m\r\n",
       ";h\r\n1\r\n" + R("a") + "\r\n|1|\r\n@0\r\nm\r\n"},
  };
  for (const LayoutCase& c : cases) {
    project_clear();
    spit(dir + "l/x.prj", c.file);
    ASSERT_EQ(project_load(tx(dir + "l/x.prj")), 1) << c.name;
    ASSERT_EQ(project_element_count(), c.elements) << c.name;
    // Looks at the last element because a brain block given to the wrong element, or a skipped
    // empty block, would shift the content that arrives here.
    EXPECT_EQ(slurp(field(c.elements - 1, F_BRAIN)), c.brain_of_last) << c.name;
    ASSERT_EQ(project_save(tx(dir + "l/y.prj")), 1);
    EXPECT_EQ(slurp(dir + "l/y.prj"), c.saved.empty() ? c.file : c.saved) << c.name;
  }
}

TEST_F(ProjectFiles, PathForms) {
  // Field-start "./" and ".\" stand for the working folder; other dots stay.
  const struct { const char* written; std::string loaded; const char* saved; } cases[] = {
      {"./sprites/a.pcx", dir + "sprites/a.pcx", "./sprites/a.pcx"},
      {".\\sprites\\a.pcx", dir + "sprites/a.pcx", "./sprites/a.pcx"},
      {"../shared/a.pcx", "../shared/a.pcx", "../shared/a.pcx"},
      {"/abs/./a.pcx", "/abs/./a.pcx", "/abs/./a.pcx"},
      {"sprites\\b.pcx", "sprites/b.pcx", "sprites/b.pcx"},
  };
  for (const auto& c : cases) {
    project_clear();
    // Built by hand and not with R, since the path under test has to stand in field 2.
    std::string r = "e|" + std::string(c.written) + "|./sounds/null_.wav|-";
    for (int f = 5; f <= 35; ++f) r += "|0";
    r += "|5";
    spit(dir + "x.prj", ";v1.0\r\n1\r\n" + r + "\r\n||\r\n@0\r\n");
    ASSERT_EQ(project_load(tx(dir + "x.prj")), 1);
    EXPECT_EQ(field(0, F_ASPECT), c.loaded) << c.written;
    project_save(tx(dir + "y.prj"));
    std::string saved = slurp(dir + "y.prj");
    // Searching with the name's "e|" in front ties the path to the start of field 2, so a longer
    // path that merely ends in the same text does not match.
    EXPECT_NE(saved.find("e|" + std::string(c.saved) + "|"), std::string::npos) << c.written;
  }
}

TEST_F(ProjectFiles, MoreThan256ElementsKeepsTheFirst256) {
  std::string f = ";v1.0\r\n300\r\n";
  for (int i = 0; i < 300; ++i) f += R("n" + std::to_string(i)) + "\r\n";
  f += "||\r\n";
  // Brain blocks are written for all 300 elements, so the load also has to pass over the 44 blocks
  // whose elements were dropped.
  for (int i = 0; i < 300; ++i) f += "@" + std::to_string(i) + "\r\nb" + std::to_string(i) + "\r\n";
  spit(dir + "big.prj", f);
  ASSERT_EQ(project_load(tx(dir + "big.prj")), 1);
  EXPECT_EQ(project_element_count(), 256);
  // 300 records less the 256 that fit leaves 44 counted as dropped.
  EXPECT_EQ(PROJECT.dropped, 44);
  EXPECT_EQ(field(255, F_NAME), "n255");
  EXPECT_EQ(slurp(field(255, F_BRAIN)), "b255\r\n");
  EXPECT_EQ(str(ELEMENT_RECORDS[256]).size(), 0u);  // the spare record stays untouched
}

TEST_F(ProjectFiles, OverlongLinesAreCutAtTheTextCapacity) {
  std::string name(3000, 'n');
  // substr(2) takes "a|" off the ready-made record, so the 3000-character name replaces the short
  // one and the other fields follow it. The cut falls inside the name, before the first separator.
  std::string f = ";v1.0\r\n1\r\n" + name + "|" + R("a").substr(2) + "\r\n" + R("b") + "\r\n||\r\n@0\r\n@1\r\n";
  spit(dir + "long.prj", f);
  project_load(tx(dir + "long.prj"));
  // The cut first record has no field 36 any more: it ends the list.
  EXPECT_EQ(project_element_count(), 0);
  EXPECT_LE(ELEMENT_RECORDS[0]->length, TEXT_CAPACITY);
}

TEST_F(ProjectFiles, WorkingCopiesArePrivate) {
  // Two elements with the same embedded brain get two files with equal
  // content; changing one leaves the other alone.
  std::string f = ";v1.0\r\n3\r\n" + R("a") + "\r\n" + R("b") + "\r\n" + R("c") + "\r\n||\r\n" +
                  "@0\r\nsame\r\n@1\r\nsame\r\n@2\r\nother\r\n";
  spit(dir + "p/w.prj", f);
  ASSERT_EQ(project_load(tx(dir + "p/w.prj")), 1);
  std::set<std::string> paths;
  for (int e = 0; e < 3; ++e) {
    std::string p = field(e, F_BRAIN);
    // Working copies go into a brains folder beside the project file, here p/brains/, and not into
    // the brains folder of the working folder.
    EXPECT_EQ(p.substr(0, (dir + "p/brains/").size()), dir + "p/brains/");
    EXPECT_EQ(p.size(), (dir + "p/brains/").size() + 12) << p;  // 8 hex digits + ".bra"
    EXPECT_EQ(p.substr(p.size() - 4), ".bra");
    // The set drops duplicates, so a size of 3 after the loop proves that no two elements share a
    // file.
    paths.insert(p);
  }
  EXPECT_EQ(paths.size(), 3u);
  EXPECT_EQ(brain_checksum(tx(field(0, F_BRAIN))), brain_checksum(tx(field(1, F_BRAIN))));
  EXPECT_NE(brain_checksum(tx(field(0, F_BRAIN))), brain_checksum(tx(field(2, F_BRAIN))));
  spit(field(0, F_BRAIN), "changed\r\n");
  EXPECT_EQ(slurp(field(1, F_BRAIN)), "same\r\n");
  // Loading the same project again hands out new names.
  std::string before = field(0, F_BRAIN);
  // The files of the first load are still on disk, so a name used again would overwrite a brain
  // that may be in use.
  project_load(tx(dir + "p/w.prj"));
  EXPECT_NE(field(0, F_BRAIN), before);
}

TEST_F(ProjectFiles, BrainNamedByPathIsCopiedIntoAWorkingCopy) {
  spit(dir + "brains/lib.brn", "var x=1\r\n");
  std::string r = R("a");
  // The first "|-|" is field 4, the brain field; a path there takes the place of "-", which stands
  // for the embedded block.
  r.replace(r.find("|-|"), 3, "|./brains/lib.brn|");
  // The @0 block competes with the named file on purpose: the file has to win.
  spit(dir + "p/n.prj", ";v1.0\r\n1\r\n" + r + "\r\n||\r\n@0\r\nignored\r\n");
  ASSERT_EQ(project_load(tx(dir + "p/n.prj")), 1);
  EXPECT_NE(field(0, F_BRAIN), dir + "brains/lib.brn");
  EXPECT_EQ(slurp(field(0, F_BRAIN)), "var x=1\r\n");
  project_save(tx(dir + "p/m.prj"));
  // The link to lib.brn is not saved. Field 4 goes back to "-" and the copied text is embedded
  // under @0, so the saved project no longer depends on the library file.
  EXPECT_NE(slurp(dir + "p/m.prj").find("|-|0|0|"), std::string::npos);
  EXPECT_NE(slurp(dir + "p/m.prj").find("@0\r\nvar x=1\r\n"), std::string::npos);
}

TEST_F(ProjectFiles, CollisionMapFileSizes) {
  // A size of -1 means that no file is written. map_kept tells whether byte 1 comes from the file.
  const struct { const char* name; int size; bool map_kept; } cases[] = {
      {"missing", -1, false}, {"short", 300, true}, {"long", 70000, true}, {"empty", 0, false}};
  for (const auto& c : cases) {
    spit(dir + "c.prj", fixture("three.prj"));
    // Removes the map left by the case before, so that the outcome does not depend on the order of
    // the cases.
    std::remove((dir + "c.col").c_str());
    if (c.size >= 0) {
      std::string m(c.size, '\x05');
      spit(dir + "c.col", m);
    }
    // Fills the map with 9 first: a load that left old bytes alone would show 9 where 0 or 5 is
    // expected.
    memset(BLOCKS.collision_map, 9, 65536);
    ASSERT_EQ(project_load(tx(dir + "c.prj")), 1) << c.name;
    EXPECT_EQ(BLOCKS.collision_map[1], c.map_kept ? 5 : 0) << c.name;
    // The last byte comes from the file only if that has at least 65536 bytes. After the 300-byte
    // file the rest of the map must read 0, and the surplus of the 70000-byte file is ignored.
    EXPECT_EQ(BLOCKS.collision_map[65535], c.size >= 65536 ? 5 : 0) << c.name;
    project_save(tx(dir + "d.prj"));
    EXPECT_EQ(slurp(dir + "d.col").size(), 65536u) << c.name;
  }
}

TEST_F(ProjectFiles, SavingClearsUnusedMapCornerButKeepsSettings) {
  spit(dir + "c.prj", fixture("three.prj"));
  std::string m = col_pattern();
  m[256 * 10 + 20] = 7;  // both above the last element index (2)
  m[256 * 1 + 200] = 8;  // row in use: kept
  spit(dir + "c.col", m);
  project_load(tx(dir + "c.prj"));
  project_save(tx(dir + "d.prj"));
  std::string saved = slurp(dir + "d.col");
  EXPECT_EQ(saved[256 * 10 + 20], 0);
  EXPECT_EQ(saved[256 * 1 + 200], 8);
  // The nine settings take 36 bytes from 65024 = 256 * 254, that is row 254, columns 0 to 35. Row
  // 254 and columns 3 to 35 are above the last element, so clearing has to leave this stretch out.
  EXPECT_EQ(saved.substr(65024, 36), m.substr(65024, 36));
}

TEST_F(ProjectFiles, ResourcesLoadAppendedAndSaveWithoutSettingsLine) {
  spit(dir + "p/a.prj", fixture("three.prj"));
  spit(dir + "p/parts.ele", fixture("parts.ele"));
  ASSERT_EQ(project_load(tx(dir + "p/a.prj")), 1);
  EXPECT_EQ(resource_load(tx(dir + "p/parts.ele")), 2);
  ASSERT_EQ(project_element_count(), 5);
  EXPECT_EQ(field(3, F_NAME), "Ball");
  EXPECT_EQ(field(4, F_NAME), "Score");
  // Same brain text but, as the next check shows, a separate file: an appended element gets its
  // own working copy.
  EXPECT_EQ(slurp(field(3, F_BRAIN)), slurp(field(1, F_BRAIN)));
  EXPECT_NE(field(3, F_BRAIN), field(1, F_BRAIN));
  EXPECT_EQ(str(&PROJECT.background), dir + "images/sky.bmp");  // settings untouched
  // Saves two elements starting at index 3, the pair just appended, which must give back the
  // resource file byte for byte.
  ASSERT_EQ(resource_save(tx(dir + "p/out.ele"), 3, 2), 1);
  EXPECT_EQ(slurp(dir + "p/out.ele"), fixture("parts.ele"));
}

TEST_F(ProjectFiles, InsertRenumbersElementParametersAndOpensMapRowAndColumn) {
  spit(dir + "p/a.prj", fixture("three.prj"));
  project_load(tx(dir + "p/a.prj"));
  // Element 1 points at element 2 through an element parameter, at 0 through another.
  record_set_field(1, F_PARAMETERS, tx("3/1/2/1020/1/0/1016/2/7/1012"));
  // Marks the pair (1, 2), which has to move to (2, 3) when an element is inserted at index 1.
  BLOCKS.collision_map[256 * 1 + 2] = 3;
  ASSERT_EQ(record_insert(tx(R("new")), 1), 1);
  EXPECT_EQ(project_element_count(), 4);
  EXPECT_EQ(field(1, F_NAME), "new");
  // The text is a count and then groups of type, value and offset. Only the type 1 value above the
  // insertion index moves, from 2 to 3; the reference to 0 lies before it, and the 7 has type 2,
  // so it is a plain number and stays.
  EXPECT_EQ(field(2, F_PARAMETERS), "3/1/3/1020/1/0/1016/2/7/1012");
  EXPECT_EQ(BLOCKS.collision_map[256 * 2 + 3], 3);
  // The new element's row and column start out empty: (1, 3) is in its row and (2, 1) in its
  // column.
  EXPECT_EQ(BLOCKS.collision_map[256 * 1 + 3], 0);
  EXPECT_EQ(BLOCKS.collision_map[256 * 2 + 1], 0);
}

TEST_F(ProjectFiles, RecordFieldReplacementNeverPassesTheCapacity) {
  spit(dir + "p/a.prj", fixture("three.prj"));
  project_load(tx(dir + "p/a.prj"));
  std::string before = record(1);
  // 1000 characters fit into a text by themselves but not together with the rest of the record.
  // The call then returns 0 and changes nothing, so a record is never left half replaced.
  EXPECT_EQ(record_set_field(1, F_GROUP, tx(std::string(1000, 'g'))), 0);
  EXPECT_EQ(record(1), before);
  // Setting field 60 succeeds and it can be read back under the same number.
  EXPECT_EQ(record_set_field(1, 60, tx("far")), 1);
  EXPECT_EQ(field(1, 60), "far");
  EXPECT_EQ(record_set_field(7, 1, tx("x")), 0);  // outside the table
  // Reading outside the table gives an empty text, where writing there returns 0.
  EXPECT_EQ(field(-1, 1), "");
}

}  // namespace
