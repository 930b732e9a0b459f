// brainfile_test.cpp -- brain files: normalisation, header lines and the
// parameter table, line hash and signature, content checksum, applying
// parameters to a slot, header change checks, globals and state files.
#include "../project/project_env.h"

#include <algorithm>
#include <vector>

#include "project/slot.h"

namespace {

// Fixture for tests that need a loaded project with a single element, whose record fields and
// brain file they then inspect or replace.
class BrainFile : public ProjectTest {
 protected:
  // One element whose brain file holds `brain`.
  void one_element(const std::string& brain, const std::string& signature = "0") {
    // Builds the element record by position: four leading fields, zeros for fields 5 to 35, then
    // the type 11 as field 36. Adding or dropping a field here shifts every later one, including
    // the signature and the 7 that a later test reads back as F_NET_BITS.
    std::string r = "e|./a.v3d|./sounds/null_.wav|-";
    for (int f = 5; f <= 35; ++f) r += "|0";
    r += "|11|0|0/1|4096/2/50/0|" + signature + "||1.000|1.000|1.000|0|0|7|9";
    // The brain text follows the @0 line inside the project file. Loading the project gives the
    // element a brain path, which tests read from F_BRAIN when they rewrite the brain.
    spit(dir + "p/b.prj", ";v1.0\r\n1\r\n" + r + "\r\n||\r\n@0\r\n" + brain);
    ASSERT_EQ(project_load(tx(dir + "p/b.prj")), 1);
  }
  std::string table() { return field(0, F_PARAMETERS); }
};

// Independent hash and signature, written straight from their definitions.
uint32_t rotl(uint32_t v, unsigned k) { k &= 31; return k ? (v << k) | (v >> (32 - k)) : v; }
// The last character is added unrotated and each earlier one is rotated left by one more bit, with
// the sum wrapping at 32 bits. Rotation counts wrap too, so a character 32 places from the end is
// again unrotated.
uint32_t hash_of(const std::string& line) {
  uint32_t h = 0;
  for (size_t k = 0; k < line.size(); ++k) h += rotl((uint8_t)line[line.size() - 1 - k], (unsigned)k);
  return h;
}

// The line is cut at its first semicolon, lower-cased and trimmed, and a tab inside it becomes a
// blank. A line holding just a comment or blanks ends up empty.
TEST_F(BrainFile, LineNormalisation) {
  const struct { const char* in; const char* out; } cases[] = {
      {"  Speed = 10 ; the speed", "speed = 10"}, {"\tVAR A=1\t", "var a=1"}, {"; only a comment", ""},
      {"x;y;z", "x"}, {"", ""}, {"   ", ""}, {"MiXeD\tTab", "mixed tab"}};
  for (const auto& c : cases) EXPECT_EQ(str(brain_line_normalise(tx(c.in))), c.out) << c.in;
}

// The table is a count followed by kind/value/offset triples. Offsets start at 1020, the last word
// of a slot, and fall by 4 for each declaration: the sixth one gets 1000. An unknown unit such as
// "userxyz" still takes an entry and an offset, with kind 0, and lines that declare nothing are
// passed over.
TEST_F(BrainFile, HeaderLinesGiveTheParameterTable) {
  const struct { const char* brain; const char* table; } cases[] = {
      {"userint speed=10\r\n", "1/2/10/1020"},
      {"user int speed=10\r\n", "1/0/10/1020"},  // unit code " int": untyped
      {"var a=5 ;comment\r\n", "1/7/5/1020"},
      {"var a=1.5mt\r\nvar b=-0.25\r\n", "2/7/1.5mt/1020/7/-0.25/1016"},
      {"userele target=2\r\nusermet height=1.5\r\nuserdeg turn=90\r\n"
       "uservel v=2\r\nuserspi s=30\r\nuserxyz q=4\r\n",
       "6/1/2/1020/3/1.5/1016/4/90/1012/5/2/1008/6/30/1004/0/4/1000"},
      {"x=1\r\n  USERINT Big = 7 ; comment\r\nrot_y_add[1]\r\n", "1/2/7/1020"},
      {"; userint hidden=1\r\n", "0"},
      {"var path=a/b|c\r\n", "1/7/abc/1020"},  // '/' and '|' cannot break the table
      {"var n\r\n", "1/7//1020"},
      {"", "0"},
  };
  for (const auto& c : cases) {
    one_element(c.brain);
    brain_parse_header(0);
    EXPECT_EQ(table(), c.table) << c.brain;
  }
}

TEST_F(BrainFile, MissingBrainGivesEmptyTableAndSignatureZero) {
  one_element("var a=1\r\n");
  // Points the record at a path with no file, so the parse has to replace the table with the empty
  // one instead of keeping old entries.
  record_set_field(0, F_BRAIN, tx(dir + "no/such.brn"));
  brain_parse_header(0);
  EXPECT_EQ(table(), "0");
  EXPECT_EQ(brain_header_signature(tx(dir + "no/such.brn")), 0);
}

TEST_F(BrainFile, TableStopsAt129Declarations) {
  std::string brain;
  for (int i = 0; i < 140; ++i) brain += "var v" + std::to_string(i) + "=1\r\n";
  one_element(brain);
  brain_parse_header(0);
  // The record cannot hold 129 entries: the table keeps what fits, and
  // never more than 129.
  int32_t n = param_count(0);
  EXPECT_GT(n, 50);
  EXPECT_LE(n, 129);
  EXPECT_LE(ELEMENT_RECORDS[0]->length, TEXT_CAPACITY);
  // The last entry kept must be whole: its offset has to follow from its index, as in 1020 - 4 *
  // 59 = 784 for a 60th entry.
  EXPECT_EQ(param_offset(0, n - 1), 1020 - 4 * (n - 1));
  EXPECT_EQ(field(0, F_TYPE), "11");  // the fields after the table survive
}

TEST_F(BrainFile, LineHashAndSignatureByHand) {
  // The 40-character line makes rotation counts run past 31, which checks that they wrap.
  const std::vector<std::string> lines = {"a", "ab", "userint speed=10", "var a=1.5mt",
                                          std::string(40, 'z')};
  for (const std::string& l : lines) EXPECT_EQ(brain_line_hash(tx(l)), hash_of(l)) << l;
  // "ab": 'b' (0x62) unrotated plus 'a' (0x61) rotated by one = 0x62 + 0xC2.
  EXPECT_EQ(brain_line_hash(tx("ab")), 0x62u + 0xC2u);

  spit(dir + "s.brn", "UserInt Speed=10 ; fast\r\nmove[]\r\nvar a=1.5mt\r\n\tvar b=2\r\n");
  // Each declaration's hash is rotated by its index among the declarations and the results are
  // XORed, so order matters. The line move[] takes no index, which is why "var a" is rotated by 1
  // and not by 2.
  uint32_t s = rotl(hash_of("userint speed=10"), 0) ^ rotl(hash_of("var a=1.5mt"), 1) ^ rotl(hash_of("var b=2"), 2);
  EXPECT_EQ((uint32_t)brain_header_signature(tx(dir + "s.brn")), s);
  // Only the "user" line is counted, not the two "var" lines. The counter belongs to the signature
  // call just made, so it is read before another file is processed.
  EXPECT_EQ(BRAINFILES.user_lines, 1);
  // A changed default changes the signature; a changed comment does not.
  spit(dir + "t.brn", "userint speed=11 ; fast\r\nmove[]\r\nvar a=1.5mt\r\n\tvar b=2\r\n");
  EXPECT_NE(brain_header_signature(tx(dir + "t.brn")), brain_header_signature(tx(dir + "s.brn")));
  spit(dir + "u.brn", "userint speed=10 ; slow\r\nother[]\r\nvar a=1.5mt\r\nvar b=2\r\n");
  EXPECT_EQ(brain_header_signature(tx(dir + "u.brn")), brain_header_signature(tx(dir + "s.brn")));
}

// Whole 4-byte groups are added as little-endian words, so "abcd" counts as 0x64636261. A file
// shorter than one word gives its length instead: 2 for "ab" and 3 for "abc".
TEST_F(BrainFile, ContentChecksumByHand) {
  const struct { std::string bytes; uint32_t sum; } cases[] = {
      {"", 0}, {"ab", 2}, {"abc", 3},
      {"abcd", 0x64636261u},
      {"abcdefgh", 0x64636261u + 0x68676665u},
      {"abcdefghij", 0x64636261u + 0x68676665u},  // the 2-byte tail is ignored
      {std::string("\xff\xff\xff\xff\x02\x00\x00\x00", 8), 1u},  // wraps at 2^32
  };
  for (const auto& c : cases) {
    spit(dir + "c.brn", c.bytes);
    EXPECT_EQ(brain_checksum(tx(dir + "c.brn")), c.sum) << c.bytes;
  }
  // A missing file gives the same sum as an empty one, so 0 alone does not tell them apart.
  EXPECT_EQ(brain_checksum(tx(dir + "missing.brn")), 0u);
}

TEST_F(BrainFile, ParametersLandAtTheirOffsets) {
  one_element("x\r\n");
  // kind/value/offset triples with the word they must fill and its value.
  record_set_field(0, F_PARAMETERS,
                   tx("9/2/10/1020/3/1.5/1016/4/90/1012/5/1/1008/6/1/1004/1/2/1000/7/1.5mt/996/0/-3/200/7/abc/992"));
  // Every word starts as 0x55, so a write to a wrong offset shows up as well as a missing one.
  std::vector<int32_t> slot(256, 0x55);
  brain_apply_parameters(0, slot.data());
  // Byte offset 1020 is word 1020 / 4 = 255, and the following entries fill the words below it.
  EXPECT_EQ(slot[255], 10);
  EXPECT_EQ(slot[254], 768000);   // 1.5 m
  EXPECT_EQ(slot[253], 46080);    // 90 degrees
  EXPECT_EQ(slot[252], 17067);    // 1 m/s
  EXPECT_EQ(slot[251], 102);      // 1 rpm
  EXPECT_EQ(slot[250], (int32_t)(uintptr_t)(BLOCKS.slots + 2 * 256));  // element 2's slot
  EXPECT_EQ(slot[249], 768000);   // literal 1.5mt
  EXPECT_EQ(slot[(200 + 768) / 4], -3);  // offsets below 256 go 768 bytes further
  EXPECT_EQ(slot[248], 0);        // not a literal
  EXPECT_EQ(slot[10], 0x55);      // nothing else touched
  // A count beyond the entries present applies only the entries present.
  record_set_field(0, F_PARAMETERS, tx("999/2/5/1020"));
  std::vector<int32_t> fresh(256, 0x55);
  brain_apply_parameters(0, fresh.data());
  EXPECT_EQ(param_count(0), 1);
  EXPECT_EQ(fresh[255], 5);
  // One parameter was applied, so 255 of the 256 words must still hold the fill value.
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), 0x55), 255);
}

// One metre is 512000 units and one degree 512. Velocities are rounded to the nearest unit, with
// -2.5 giving -42667. Integers are read up to the first character that is not a digit, so "12abc"
// is 12. A "var" value is converted by its own unit suffix, and a name such as "speed" gives 0.
TEST_F(BrainFile, ConversionsByKind) {
  const struct { int32_t kind; const char* value; int32_t expect; } cases[] = {
      {PARAM_INT, "42", 42}, {PARAM_UNTYPED, "-7", -7}, {PARAM_INT, "12abc", 12},
      {PARAM_METRES, "1.5", 768000}, {PARAM_METRES, "-0.25", -128000}, {PARAM_METRES, "2", 1024000},
      {PARAM_DEGREES, "90", 46080}, {PARAM_DEGREES, "-1.5", -768},
      {PARAM_VELOCITY, "1", 17067}, {PARAM_VELOCITY, "-2.5", -42667},
      {PARAM_SPIN, "1", 102}, {PARAM_SPIN, "30", 3072},
      {PARAM_VAR, "1.5mt", 768000}, {PARAM_VAR, "90dg", 46080}, {PARAM_VAR, "1ms", 17067},
      {PARAM_VAR, "1rm", 102}, {PARAM_VAR, "-0.5mt", -256000}, {PARAM_VAR, "25", 25},
      {PARAM_VAR, "0", 0}, {PARAM_VAR, "speed", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(param_convert(c.kind, tx(c.value)), c.expect) << c.kind << " " << c.value;
  // Element indices outside the table still give a slot inside the block.
  EXPECT_EQ(param_convert(PARAM_ELEMENT, tx("999")), (int32_t)(uintptr_t)(BLOCKS.slots + 255 * 256));
  // Indices are clamped to 0 to 255: -4 gives the first slot and 999 the last.
  EXPECT_EQ(param_convert(PARAM_ELEMENT, tx("-4")), (int32_t)(uintptr_t)BLOCKS.slots);
  // Digits after the third decimal are dropped, not rounded: 1.2345 becomes 1234 thousandths.
  EXPECT_EQ(header_fixed_milli(tx("1.2345")), 1234);
  EXPECT_EQ(header_fixed_milli(tx("-0.25")), -250);
  EXPECT_EQ(header_fixed_milli(tx(".5")), 500);
}

TEST_F(BrainFile, HeaderChangeResetsConfiguration) {
  // The stored signature "0" differs from the one computed from this header, so the first check
  // counts as a change.
  one_element("userint speed=10\r\n", "0");
  record_set_field(0, F_INFO_PARAM, tx("3"));
  record_set_field(0, F_INFO_PAGE, tx("2"));
  EXPECT_EQ(brain_check_header(0), 1);
  int32_t sig = brain_header_signature(brain_path(0));
  // The signature is stored as signed decimal text, so the next check finds it equal and leaves
  // the configuration alone.
  EXPECT_EQ(field(0, F_SIGNATURE), std::to_string(sig));
  EXPECT_EQ(table(), "1/2/10/1020");
  EXPECT_EQ(field(0, F_INFO_PARAM), "0");
  EXPECT_EQ(field(0, F_INFO_PAGE), "0");
  EXPECT_EQ(field(0, F_NET_BITS), "7");  // later fields stay
  // Unchanged header: nothing happens, even to a table edited in the panel.
  param_set_value(0, 0, tx("99"));
  // The check compares signatures of the brain's header, not table values, which is why an edited
  // 99 is kept here.
  EXPECT_EQ(brain_check_header(0), 0);
  EXPECT_EQ(table(), "1/2/99/1020");
  param_set_value(0, 0, text_from_int(3));  // a value in the result text survives
  EXPECT_EQ(table(), "1/2/3/1020");
  // Only the default changes: back to the new default.
  spit(field(0, F_BRAIN), "userint speed=12\r\n");
  EXPECT_EQ(brain_check_header(0), 1);
  EXPECT_EQ(table(), "1/2/12/1020");
}

// A description joins the comments on the lines after a "user" declaration, including one behind
// code, until a line without a comment or the next declaration. The declaration's own comment is
// left out. Indices count "var" lines too, so index 1 is "a" with no text and index 3 is "n".
TEST_F(BrainFile, ParameterDescriptions) {
  one_element("userint speed=10 ; own comment\r\n; how fast\r\n;   it goes  \r\nmove(element) ; moves\r\n"
              "x=1\r\n; not part of it\r\nvar a=1\r\n; for var lines none\r\nuserdeg turn=5\r\nuserint n=1\r\n"
              ";last\r\n");
  const struct { int i; const char* text; } cases[] = {
      {0, "how fast it goes moves"}, {1, ""}, {2, ""}, {3, "last"}, {4, ""}};
  for (const auto& c : cases) EXPECT_EQ(str(param_description(0, c.i)), c.text) << c.i;
  std::string many;
  for (int k = 0; k < 40; ++k) many += "userint p" + std::to_string(k) + "=1\r\n; about " + std::to_string(k) + "\r\n";
  one_element(many);
  EXPECT_EQ(str(param_description(0, 32)), "about 32");
  EXPECT_EQ(str(param_description(0, 33)), "");  // only 33 "user" lines get descriptions
}

TEST_F(BrainFile, SourceLinesForTheCompiler) {
  spit(dir + "l.brn", "first\r\n\r\nthird line\r\nlast");
  // The empty line counts and so does the last one, although no line end follows it. Line numbers
  // start at 1.
  EXPECT_EQ(brain_source_load(tx(dir + "l.brn")), 4);
  EXPECT_EQ(str(brain_source_line(1)), "first");
  EXPECT_EQ(str(brain_source_line(2)), "");
  EXPECT_EQ(str(brain_source_line(3)), "third line");
  EXPECT_EQ(str(brain_source_line(4)), "last");
  EXPECT_EQ(str(brain_source_line(5)), "");
  EXPECT_EQ(str(brain_source_line(0)), "");
  spit(dir + "long.brn", std::string(2000, 'x') + "\r\n");
  EXPECT_EQ(brain_source_load(tx(dir + "long.brn")), 1);
  // A line of 2000 characters is cut to the text capacity and still counts as one line.
  EXPECT_EQ(brain_source_line(1)->length, TEXT_CAPACITY);
  EXPECT_EQ(brain_source_load(tx(dir + "none.brn")), -1);
}

TEST_F(BrainFile, GlobalsFileFormat) {
  for (int g = 0; g < 2048; ++g) BLOCKS.globals[g] = 0;
  BLOCKS.globals[3] = -5;
  BLOCKS.globals[4] = 2147483647;
  BLOCKS.globals[5] = 0;
  // Both ends of the range are included, so 3 to 5 writes three lines, one global each.
  ASSERT_EQ(globals_save(tx(dir + "g.dat"), 3, 5), 1);
  EXPECT_EQ(slurp(dir + "g.dat"), "-5\r\n2147483647\r\n0\r\n");
  spit(dir + "h.dat", "7\r\n-8\r\n");
  ASSERT_EQ(globals_load(tx(dir + "h.dat"), 0, 2), 1);
  EXPECT_EQ(BLOCKS.globals[0], 7);
  EXPECT_EQ(BLOCKS.globals[1], -8);
  EXPECT_EQ(BLOCKS.globals[2], 0);  // missing line reads as 0
  EXPECT_EQ(globals_load(tx(dir + "none.dat"), 0, 0), 0);
  // Ranges beyond the 2048 globals are limited, never written past.
  ASSERT_EQ(globals_save(tx(dir + "all.dat"), -10, 5000), 1);
  const std::string all = slurp(dir + "all.dat");
  // The range -10 to 5000 is cut to 0 to 2047, which makes 2048 lines.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2048);
}

TEST_F(BrainFile, StateFileRoundTrip) {
  EXPECT_EQ(str(state_file_name(3)), dir + "curr3.dat");  // no project: the working folder
  // Loading a project moves the state files from the working folder to the project's folder;
  // standalone mode, set below, uses the working folder again.
  one_element("");
  EXPECT_EQ(str(state_file_name(12)), dir + "p/curr12.dat");
  ENGINE.standalone = 1;
  EXPECT_EQ(str(state_file_name(0)), dir + "curr0.dat");
  ENGINE.standalone = 0;
  // Gives each word a value that depends on its index, so data restored to a shifted position
  // would not match.
  for (int w = 0; w < 256 * 256; ++w) BLOCKS.slots[w] = w * 7;
  for (int g = 0; g < 2048; ++g) BLOCKS.globals[g] = -g;
  ASSERT_EQ(state_write(tx(dir + "curr0.dat"), 4, 9), 1);
  // 262144 bytes of slots, 8192 bytes of globals and 8 more bytes: 270344.
  EXPECT_EQ(slurp(dir + "curr0.dat").size(), 270344u);
  EXPECT_EQ(state_level(tx(dir + "curr0.dat")), 4);
  // Clears both blocks, so the values checked below can only come from the file.
  memset(BLOCKS.slots, 0, 262144);
  memset(BLOCKS.globals, 0, 8192);
  int32_t level = 0, hearer = 0;
  ASSERT_EQ(state_read(tx(dir + "curr0.dat"), &level, &hearer), 1);
  EXPECT_EQ(level, 4);
  EXPECT_EQ(hearer, 9);
  EXPECT_EQ(BLOCKS.slots[1000], 7000);
  EXPECT_EQ(BLOCKS.globals[2047], -2047);
  spit(dir + "short.dat", "abc");
  // A file too short to hold a state is reported as a failed read.
  EXPECT_EQ(state_read(tx(dir + "short.dat"), &level, &hearer), 0);
  EXPECT_EQ(state_level(tx(dir + "none.dat")), -1);
}

}  // namespace
