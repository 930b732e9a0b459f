// Model editor part lines: fields, adding and deleting parts, re-arranging
// frames, the property texts, stepping values and pasting fields.
#include <gtest/gtest.h>

#include "render/v3d.h"
#include "tools/modeleditor.h"

namespace {

// Checks the editing functions on part lines held as plain text, without any screen. A line has 31
// fields separated by '|', counted from 1; field 1 is the frame number and field 3 the source
// model. part puts a frame number in front of V3D_DEFAULT_PART and sets the source, and each test
// builds its own lines from it. sources then reduces a list to frame:source pairs, so that adding,
// deleting and re-arranging can be compared as short lists.
std::string part(int frame, const std::string& source = "./visuals/default_.3ds") {
  return modeled_set_field(std::to_string(frame) + V3D_DEFAULT_PART, 3, source);
}

// A change in any field but 1 and 3 goes unseen here, which is why AddAndDelete also compares one
// new line whole.
std::vector<std::string> sources(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(modeled_field(l, 1) + ":" + modeled_field(l, 3));
  return out;
}

TEST(ModeledFields, GetAndSet) {
  EXPECT_EQ(modeled_field("a|b||d", 3), "");
  EXPECT_EQ(modeled_field("a|b||d", 4), "d");
  EXPECT_EQ(modeled_field("a|b", 7), "");
  EXPECT_EQ(modeled_set_field("a|b|c", 2, "xy"), "a|xy|c");
  EXPECT_EQ(modeled_set_field("a|b|c", 1, ""), "|b|c");
  EXPECT_EQ(modeled_set_field("a|b|c", 3, "z"), "a|b|z");
  EXPECT_EQ(modeled_set_field("a", 3, "z"), "a||z") << "missing fields are added";
  EXPECT_EQ(modeled_field_int("1|-25|x", 2), -25);
  EXPECT_EQ(modeled_field_int("1|-25|x", 3), 0);
  std::string d = part(1);
  int count = 1;
  // Counting starts at 1 because 30 separators make 31 fields.
  for (char c : d) count += c == '|';
  EXPECT_EQ(count, 31);
  EXPECT_EQ(modeled_field_int(d, 12), 25000);
  EXPECT_EQ(modeled_field_int(d, 29), 1);
}

TEST(ModeledParts, AddAndDelete) {
  std::vector<std::string> v = {part(1, "a"), part(1, "b"), part(2, "c")};
  // Frame and part count from 1, but the result is a vector index from 0, with -1 when there is no
  // such part.
  EXPECT_EQ(modeled_line_index(v, 1, 2), 1);
  EXPECT_EQ(modeled_line_index(v, 2, 1), 2);
  EXPECT_EQ(modeled_line_index(v, 2, 2), -1);
  // A new part goes after the current one and becomes part p + 1.
  EXPECT_EQ(modeled_add_part(&v, 1, 1), 2);
  EXPECT_EQ(sources(v), (std::vector<std::string>{"1:a", "1:./visuals/default_.3ds", "1:b", "2:c"}));
  EXPECT_EQ(v[1], "1" + std::string(V3D_DEFAULT_PART));
  EXPECT_EQ(modeled_add_part(&v, 2, 1), 2);
  EXPECT_EQ(sources(v).back(), "2:./visuals/default_.3ds");
  // Deleting removes exactly the current part; the only part of a frame stays.
  EXPECT_EQ(modeled_delete_part(&v, 1, 3), 1);
  EXPECT_EQ(sources(v), (std::vector<std::string>{"1:a", "1:./visuals/default_.3ds", "2:c", "2:./visuals/default_.3ds"}));
  EXPECT_EQ(modeled_delete_part(&v, 2, 2), 1);
  EXPECT_EQ(modeled_delete_part(&v, 2, 1), 0) << "only part of frame 2";
  EXPECT_EQ(modeled_delete_part(&v, 1, 5), 0) << "no such part";
  // Three lines, plus two added, minus two deleted; the refused deletions took nothing away.
  EXPECT_EQ(v.size(), 3u);
}

TEST(ModeledFrames, RearrangeFromTheEditedList) {
  std::vector<std::string> v = {part(1, "a"), part(1, "b"), part(2, "c"), part(3, "d")};
  struct Case { const char* list; std::vector<std::string> expect; };
  // The position in the typed list becomes the new frame number. In the last row the blank line
  // and "x" are skipped, leaving 1, 9, 2: the unknown 9 still takes position 2 with a default
  // part, so old frame 2 becomes frame 3.
  const Case cases[] = {
      {"2\r\n1\r\n", {"1:c", "2:a", "2:b"}},                      // the first two swapped, frame 3 dropped
      {"1\r\n2\r\n3\r\n", {"1:a", "1:b", "2:c", "3:d"}},          // unchanged
      {"3\r\n3\r\n", {"1:d", "2:d"}},                              // a frame used twice
      {"1\r\n9\r\n\r\nx\r\n2", {"1:a", "1:b", "2:./visuals/default_.3ds", "3:c"}},  // unknown frame: default part
  };
  for (const Case& c : cases)
    EXPECT_EQ(sources(modeled_rearrange(v, modeled_parse_order(c.list))), c.expect) << c.list;
  EXPECT_TRUE(modeled_parse_order("\r\n abc\r\n0\r\n").empty());
}

TEST(ModeledList, PropertyTextsAndDashes) {
  std::string l = part(1, "./m/src.3ds");
  l = modeled_set_field(l, 30, "./m/dst.3ds");
  l = modeled_set_field(l, 31, "40");
  struct Case { int mode, n; const char* text; };
  // A dash marks a setting that does not apply in the given texture mode, such as the colour in
  // mode 1. The line itself belongs to frame 1, yet the text says 2 of 5: frame and part numbers
  // come from the arguments, not from field 1.
  const Case cases[] = {
      {0, 0, "VISUAL NAME...: car.v3d"},
      {0, 1, ""},
      {0, 2, "FRAME.........# 2 of 5"},
      {0, 3, "PART..........# 1 of 3"},
      {0, 4, "PART SOURCE...: ./m/src.3ds"},
      {0, 5, "PART TARGET.... ./m/dst.3ds"},
      {0, 6, "MORPHING:.....% 40"},
      {0, 8, "TEXTURE NAME..: -"},
      {1, 8, "TEXTURE NAME..: ./images/default_.bmp"},
      {0, 9, "TEXTURE MODE..: COLOR ONLY"},
      {3, 9, "TEXTURE MODE..: CYLINDRICAL WRAP"},
      {0, 10, "TRANSPARENCY..: -"},
      {2, 10, "TRANSPARENCY..: 0"},
      {1, 11, "TRANSLUCENCY..: 0"},
      {0, 12, "WRAP DIRECTION: -"},
      {1, 12, "WRAP DIRECTION: -"},
      {2, 12, "WRAP DIRECTION: BACK"},
      {0, 13, "QUALITY.......: GOURAUD"},
      {0, 14, "MATERIAL......: DULL"},
      {0, 15, "FACES FLIP....: 0"},
      {0, 16, "COLOR.........: 255-255-255"},
      {1, 16, "COLOR.........: -"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(modeled_property(modeled_set_field(l, 4, std::to_string(c.mode)), c.n, 2, 5, 1, 3, "car.v3d"), c.text)
        << "mode " << c.mode << " line " << c.n;
}

TEST(ModeledList, StepsCycleAndToggle) {
  struct Case { int n, field; const char* start; int dir, mult; const char* expect; };
  const Case cases[] = {
      {9, 4, "0", 1, 1, "1"},  {9, 4, "3", 1, 1, "0"},  {9, 4, "0", -1, 1, "3"}, {9, 4, "0", 1, 3, "3"},
      {9, 4, "3", 1, 1, "0"},  {9, 4, "4", 1, 1, "1"},  {9, 4, "5", -1, 1, "0"}, // sphere and chrome are left
      {12, 29, "6", 1, 1, "1"}, {12, 29, "1", -1, 1, "6"}, {12, 29, "5", 1, 3, "2"},
      {13, 5, "3", 1, 1, "0"},  {13, 5, "0", -1, 3, "1"},
      {10, 11, "0", 1, 1, "1"}, {10, 11, "1", -1, 3, "0"}, {11, 10, "0", -1, 1, "1"},
      {14, 6, "0", 1, 1, "1"},  {14, 6, "1", 1, 1, "0"},  {15, 7, "1", 1, 1, "0"},
  };
  for (const Case& c : cases) {
    std::string l = modeled_set_field(part(1), c.field, c.start);
    ASSERT_EQ(modeled_step(&l, c.n, c.dir, c.mult), 1);
    EXPECT_EQ(modeled_field(l, c.field), c.expect) << "line " << c.n << " from " << c.start;
    // Rebuilds the expected line from a fresh part, so the comparison fails if the step touched
    // any other field.
    std::string other = modeled_set_field(part(1), c.field, c.start);
    other = modeled_set_field(other, c.field, c.expect);
    EXPECT_EQ(l, other) << "only field " << c.field << " changes";
  }
  // Every texture mode reached by stepping is one of the four the list names.
  std::string l = part(1);
  for (int i = 0; i < 12; i++) {
    modeled_step(&l, 9, i % 5 == 0 ? -1 : 1, (i % 3) + 1);
    int m = modeled_field_int(l, 4);
    EXPECT_TRUE(m >= 0 && m <= 3) << m;
  }
  for (int n : {0, 2, 3, 4, 6, 16}) {
    std::string p = part(1);
    EXPECT_EQ(modeled_step(&p, n, 1, 1), 0) << n;
    EXPECT_EQ(p, part(1));
  }
}

TEST(ModeledList, PasteByLine) {
  std::string copy = part(1, "./m/copy.3ds");
  // Each value names its own field, so a value pasted into the wrong place shows. Field 1 stays
  // "1" against the target's "2", which would reveal a pasted frame number.
  for (int f = 2; f <= 31; f++)
    if (f != 3) copy = modeled_set_field(copy, f, "c" + std::to_string(f));
  struct Case { int n; std::vector<int> fields; };
  const Case cases[] = {
      {4, {3}}, {5, {30}}, {6, {31}}, {8, {2}}, {9, {4}}, {10, {11}}, {11, {10}},
      {12, {29}}, {13, {5}}, {14, {6}}, {15, {7}}, {16, {25, 26, 27, 28}},
      {-1, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
      {0, {}}, {2, {}}, {3, {}},
  };
  for (const Case& c : cases) {
    std::string l = part(2);
    modeled_paste(&l, copy, c.n);
    for (int f = 1; f <= 31; f++) {
      bool pasted = std::find(c.fields.begin(), c.fields.end(), f) != c.fields.end();
      EXPECT_EQ(modeled_field(l, f), modeled_field(pasted ? copy : part(2), f)) << "line " << c.n << " field " << f;
    }
  }
  std::string l = part(2);
  modeled_paste(&l, "", 9);
  EXPECT_EQ(l, part(2)) << "nothing copied yet";
}

TEST(ModeledList, HitLines) {
  struct Case { int x, y, n; };
  // Lines are 11 pixels high from y = 292, so 391 gives (391 - 292) / 11 = 9. The 17 lines end
  // before 479, and columns 98 and 377 are the last ones inside.
  const Case cases[] = {{98, 292, 0}, {377, 302, 0}, {200, 303, 1}, {200, 391, 9}, {200, 468, 16},
                        {97, 300, -1}, {378, 300, -1}, {200, 291, -1}, {200, 479, -1}};
  for (const Case& c : cases) EXPECT_EQ(modeled_list_hit(c.x, c.y), c.n) << c.x << "," << c.y;
}

}  // namespace
