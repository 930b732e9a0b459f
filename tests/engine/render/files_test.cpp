// files_test.cpp -- quality.dat rules, .3ds and .v3d reading, face records,
// camera and light settings, and texture pictures, without a display.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <random>
#include "render_fixture.h"
#include "testenv.h"
#include "core/engine.h"
#include "render/camera.h"
#include "render/display.h"
#include "render/model3ds.h"
#include "render/scene.h"
#include "render/v3d.h"
#include "render/xfile.h"
#include <math.h>
#include <algorithm>

// Feeds small files and setting strings to the engine's readers and compares the results with
// values worked by hand. SetUp gives fresh engine memory and makes a new temporary folder the
// working directory, so relative paths such as quality.dat land there. The visual and light
// readers leave records in 64-byte entries of BLOCKS.instances, which the tests read back as
// 32-bit words; others fill globals such as DISPLAY and SCENE or buffers passed in.
class RenderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_memory_init();
    folder = rfix_folder();
    memset(BLOCKS.instances, 0, 4096 * 64);
  }
  std::string folder;
};

TEST_F(RenderFiles, QualityFileRules) {
  struct Case { const char* name; std::string file; bool present; uint32_t before, after; };
  // A two-byte file must change nothing, not even the low bytes: 0x30F stays. Four bytes of ones
  // give 0x1FFF, bits 0 to 12.
  const Case cases[] = {
      {"missing file keeps the word", "", false, QUALITY_DEFAULT, QUALITY_DEFAULT},
      {"four bytes little-endian", std::string("\x2d\x01\x00\x00", 4), true, QUALITY_DEFAULT, 0x12D},
      {"short file keeps the word", std::string("\x01\x02", 2), true, 0x30F, 0x30F},
      {"bits above 12 never set", std::string("\xff\xff\xff\xff", 4), true, 0, 0x1FFF},
  };
  for (const Case& c : cases) {
    remove("quality.dat");
    if (c.present) testenv_write("./quality.dat", c.file);
    DISPLAY.quality = c.before;
    quality_load();
    EXPECT_EQ(DISPLAY.quality, c.after) << c.name;
    EXPECT_FALSE(testenv_exists("./quality.dat")) << c.name << ": the file is gone after reading";
  }
  DISPLAY.quality = 0x30F;
  quality_save();
  EXPECT_EQ(testenv_read("./quality.dat"), std::string("\x0f\x03\x00\x00", 4));
  DISPLAY.quality = 0;
  quality_load();
  EXPECT_EQ(DISPLAY.quality, 0x30Fu);
  // DISPLAY is global and SetUp does not reset it, so the default goes back for tests that run
  // later.
  DISPLAY.quality = QUALITY_DEFAULT;
}

TEST_F(RenderFiles, Model3dsSwapsAxesAndFallsBack) {
  std::vector<float> tri = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::string good = rfix_3ds(tri);
  std::vector<float> out;
  ASSERT_EQ(model3ds_parse((const uint8_t*)good.data(), (int32_t)good.size(), &out), 1);
  ASSERT_EQ(out.size(), 9u);
  // The writer stores (x, z, y); the reader swaps back: the engine's axes again.
  for (int i = 0; i < 9; i++) EXPECT_FLOAT_EQ(out[i], tri[i]);

  std::string wrong_start = good; wrong_start[0] = 0x4C;
  std::string truncated = good.substr(0, good.size() - 5);
  // Three vertices allow indices 0 to 2. The last eight bytes are the only face, four 16-bit
  // words, so this edit turns its index 0 into 9.
  std::string bad_index = good; bad_index[bad_index.size() - 8] = 9;  // first face's first vertex index
  std::string no_faces = good.substr(0, good.size() - (2 + 8 + 6));
  no_faces[2] = (char)(no_faces.size() & 255);
  struct Case { const char* name; std::string bytes; };
  const Case bad[] = {{"wrong start", wrong_start}, {"truncated", truncated}, {"face names a missing vertex", bad_index},
                      {"empty", ""}, {"header only", good.substr(0, 6)}};
  for (const Case& c : bad) {
    EXPECT_EQ(model3ds_parse((const uint8_t*)c.bytes.data(), (int32_t)c.bytes.size(), &out), 0) << c.name;
    // The list arrives filled, by the good parse or by the previous round's default cube, so
    // finding it empty shows that a failed parse clears it.
    EXPECT_TRUE(out.empty()) << c.name;
    rfix_write("models/bad.3ds", c.bytes);
    // The default model (a cube of 12 triangles) stands in.
    EXPECT_EQ(model3ds_read("models/bad.3ds", &out), 12) << c.name;
  }
  // Mutated files never crash and never give a half-read list.
  std::mt19937 rng(7);
  std::string box = rfix_3ds(rfix_box(1, 2, 3));
  for (int round = 0; round < 2000; round++) {
    std::string m = box;
    int edits = 1 + (int)(rng() % 4);
    for (int e = 0; e < edits; e++) m[rng() % m.size()] = (char)(rng() & 255);
    if (rng() % 4 == 0) m.resize(rng() % m.size());
    int32_t ok = model3ds_parse((const uint8_t*)m.data(), (int32_t)m.size(), &out);
    EXPECT_EQ(out.size() % 9, 0u);
    if (!ok) { EXPECT_TRUE(out.empty()); }
  }
}

TEST_F(RenderFiles, VisualFileFramesPartsAndFaceRecords) {
  rfix_write("m/box.3ds", rfix_3ds(rfix_box(1, 2, 3)));
  rfix_write("m/tri.3ds", rfix_3ds({0, 0, 0, 0, 1, 0, 1, 0, 0}));
  // Frame 1 gets two parts and frame 2 one. The lone line break makes an empty line, so the frame
  // 3 part behind it must not be counted.
  std::string v = rfix_part(1, "", "m/box.3ds", 0, 3, 0, 255, 0, 0) + rfix_part(1, "", "m/tri.3ds", 0, 3, 0, 0, 255, 0) +
                  rfix_part(2, "", "m/tri.3ds", 0, 3, 0, 0, 0, 255, 1, 1) + "\r\n" + rfix_part(3, "", "m/box.3ds", 0, 3, 0, 1, 1, 1);
  rfix_write("v/a.v3d", v);
  std::vector<std::string> lines = v3d_lines("v/a.v3d");
  ASSERT_EQ(lines.size(), 3u) << "reading stops at the first empty line";
  EXPECT_EQ(v3d_frame_count(lines), 2);
  EXPECT_EQ(v3d_part_count(lines, 1), 2);
  EXPECT_EQ(v3d_part_count(lines, 2), 1);
  V3dPart part;
  ASSERT_TRUE(v3d_read_part(lines, 1, 2, &part, 1));
  // Fields count from 1, as in the file: 25 to 27 are red, green and blue, so 26 is the green of
  // the second part.
  EXPECT_EQ(part.fields[26], 255);
  EXPECT_EQ(part.fields[12], 25000);
  EXPECT_FALSE(v3d_read_part(lines, 1, 3, &part, 0));
  // Field 7 = 1 swaps the second and third vertex of that part only.
  ASSERT_TRUE(v3d_read_part(lines, 2, 1, &part, 1));
  // The file has (0,1,0) then (1,0,0). Swapped, the second vertex's x is float 3 and the third's y
  // is float 7, both 1.
  ASSERT_EQ(part.source_tris.size(), 9u);
  EXPECT_FLOAT_EQ(part.source_tris[3], 1);
  EXPECT_FLOAT_EQ(part.source_tris[7], 1);

  v3d_face_records(lines, 5, 9, 1);
  int32_t* e = (int32_t*)(BLOCKS.instances + 5 * 64);
  EXPECT_EQ(memcmp(e, "d3v.", 4), 0);
  EXPECT_EQ(e[1], 13) << "12 box faces and 1 triangle";
  EXPECT_EQ(e[3], 9);
  EXPECT_EQ(e[4], 1);
  EXPECT_EQ(e[5], 256);
  // The box's 36 triangle corners collapse to 8 because equal positions share one entry. None of
  // the triangle's points is a box corner, so nothing more merges.
  EXPECT_EQ(e[6], 8 + 3) << "box corners plus the triangle's own three";
  // The entry keeps addresses in 32-bit words, hence the cast through intptr_t. Word 8 is a second
  // vertex list, placed directly behind this one.
  const int32_t* list = (const int32_t*)(intptr_t)e[7];
  const int32_t* faces = (const int32_t*)(intptr_t)e[2];
  uint8_t* work = (uint8_t*)(intptr_t)e[8];
  EXPECT_EQ(work, (uint8_t*)list + e[6] * 12);
  int32_t lowest = 0;
  for (int i = 0; i < e[6]; i++) lowest = std::min(lowest, list[i * 3 + 1]);
  EXPECT_EQ(lowest, -2000) << "coordinates in thousandths, y up";
  for (int f = 0; f < e[1]; f++) {
    EXPECT_EQ(faces[f * 16] & 0xFFFF, 2);
    for (int k = 0; k < 3; k++) {
      // A face record is 16 words. Words 4, 7 and 10 point at its corners in the second list, so
      // each address must fall on a 12-byte vertex boundary inside it.
      uint8_t* a = (uint8_t*)(intptr_t)faces[f * 16 + 4 + k * 3];
      EXPECT_TRUE(a >= work && a < work + e[6] * 12 && (a - work) % 12 == 0);
    }
  }
  v3d_release_all();

  // A missing visual file reads the default visual.
  std::vector<std::string> d = v3d_lines("v/none.v3d");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].substr(0, 2), "1|");
}

TEST_F(RenderFiles, TriangleViewByNormal) {
  struct Case { float t[9]; int view; };
  const Case cases[] = {
      {{0, 0, 0, 0, 1, 0, 1, 0, 0}, 1},  {{0, 0, 0, 1, 0, 0, 0, 1, 0}, 3},   // z dominant
      {{0, 0, 0, 0, 0, 1, 1, 0, 0}, 5},  {{0, 0, 0, 1, 0, 0, 0, 0, 1}, 6},   // y dominant
      {{0, 0, 0, 0, 1, 0, 0, 0, 1}, 2},  {{0, 0, 0, 0, 0, 1, 0, 1, 0}, 4},   // x dominant
      {{0, 0, 0, 1, 1, 0, 1, 0, 1}, 1},                                       // a tie goes to z
  };
  // The expected view follows the largest component, with its sign, of (v1 - v0) x (v2 - v0):
  // (0,0,-1) is view 1 and (0,0,1) view 3. The tie gives (1,-1,-1), whose negative z makes it 1.
  for (const Case& c : cases) EXPECT_EQ(v3d_triangle_view(c.t), c.view);
}

TEST_F(RenderFiles, CameraAreaAndLightSettings) {
  int32_t d[CAMERA_WORDS] = {0};
  camera_apply_area(d, "160/120/479/359/0/20&40/7");
  // Both corners are included, so 160 to 479 is 320 wide. The first pixel is 120 * 640 + 160 =
  // 76960 on a 640-wide screen, and the final 7 gives -(1 << 7) = -128. Word 16 is not compared.
  const int32_t want[20] = {160, 120, 320, 319, 160, 240, 239, 120, 479, 359, 120 * 640 + 160, (360 * 640 + 480) / 4, -128, 7, 319, 239, 0, 0, 320, 640};
  for (int i = 0; i < 20; i++)
    if (i != 16) { EXPECT_EQ(d[i], want[i]) << "word " << i; }
  struct Case { const char* area; int32_t x1, y1, w, h, zoom; };
  // Reversed corners are put in order, coordinates are held to 0..639 and 0..479, and the last
  // number is capped at 20. Text without numbers still gives a 480 x 240 area.
  const Case areas[] = {{"0/0/639/479/0/0&0/9", 0, 0, 640, 480, -512}, {"479/359/160/120/0/0&0/7", 160, 120, 320, 240, -128},
                        {"-50/-5/9999/700/0/0&0/40", 0, 0, 640, 480, -(1 << 20)}, {"garbage", 0, 120, 480, 240, -128}};
  for (const Case& c : areas) {
    camera_apply_area(d, c.area);
    EXPECT_EQ(d[0], c.x1) << c.area;
    EXPECT_EQ(d[1], c.y1) << c.area;
    EXPECT_EQ(d[2], c.w) << c.area;
    EXPECT_EQ(d[5], c.h) << c.area;
    EXPECT_EQ(d[12], c.zoom) << c.area;
  }
  struct Light { const char* s; int32_t type, colour, att; };
  const Light lights[] = {{"1/255-128-0/512", 1, 0xFF8000, 512}, {"3/10-20-30/2000", 3, 0x0A141E, 2000},
                          {"9/300-0-0/0", 0, 0xFF0000, 0}, {"", 0, 0xFFFFFF, 0}};
  for (const Light& l : lights) {
    // The entry is not cleared between cases, so the empty string has to replace the previous red
    // with white. A channel of 300 is held to 255.
    light_parse(l.s, 4, 7);
    int32_t* e = (int32_t*)(BLOCKS.instances + 7 * 64);
    EXPECT_EQ(memcmp(e, "d3l.", 4), 0);
    EXPECT_EQ(e[1], l.type) << l.s;
    EXPECT_EQ(e[2], l.colour) << l.s;
    EXPECT_EQ(e[3], l.att) << l.s;
    EXPECT_EQ(e[4], 4);
  }
}

TEST_F(RenderFiles, TexturePictures) {
  testenv_write("t/a.ppm", "P3\n# two by one\n2 1\n255\n255 0 0  0 0 255\n");
  testenv_write("t/b.ppm", std::string("P6\n1 1\n255\n\x10\x20\x30", 14));
  std::vector<uint32_t> px;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(texture_decode_file("t/a.ppm", &px, &w, &h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(px[0], 0xFFFF0000u);
  EXPECT_EQ(px[1], 0xFF0000FFu);
  ASSERT_TRUE(texture_decode_file("t/b.ppm", &px, &w, &h));
  EXPECT_EQ(px[0], 0xFF102030u);
  ASSERT_TRUE(texture_decode_file("images/default_.bmp", &px, &w, &h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(px[0], 0xFF4060C0u);
  EXPECT_EQ(px[8], 0xFFE0A040u);
  // In turn: 3 of the 12 values a 2 x 2 picture needs, a header cut after four bytes, a width with
  // no pixels behind it, and an empty file.
  const char* bad[] = {"P3\n2 2\n255\n1 2 3\n", "BM\x01\x02", "P6\n99999 1\n255\n", ""};
  for (const char* b : bad) {
    testenv_write("t/bad.ppm", b);
    EXPECT_FALSE(texture_decode_file("t/bad.ppm", &px, &w, &h)) << b;
  }
  EXPECT_FALSE(texture_decode_file("t/missing.bmp", &px, &w, &h));
}

TEST_F(RenderFiles, HoodsStayInsideUnitDistanceAndReachTheirHeight) {
  // The scene build scales a hood just below the back clipping distance: a
  // point farther than 1 from the centre would be cut off by the back plane.
  scene_reset();
  for (int n = 0; n <= 4; n++)
    for (int half = 0; half < 2; half++) {
      char name[32];
      snprintf(name, sizeof name, "data/hood%d%c.x", n, half ? 'b' : 'a');
      int32_t f = scene_frame_new(-1);
      ASSERT_GT(xfile_load_flat(name, f, MESH_UNLIT_FLAT), 0) << name;
      // Starting at 0 makes the horizon itself the limit: a hood wholly above it leaves low at 0,
      // one wholly below leaves high at 0.
      float far = 0, low = 0, high = 0;
      for (int32_t mi : SCENE.frames[f].meshes)
        for (size_t v = 0; v + 3 <= SCENE.meshes[mi].position.size(); v += 3) {
          const float* p = &SCENE.meshes[mi].position[v];
          far = std::max(far, sqrtf(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
          low = std::min(low, p[1]);
          high = std::max(high, p[1]);
        }
      EXPECT_LE(far, 1.0001f) << name;
      // The a files hold the upper half and the b files the lower, so the same two checks run with
      // the signs exchanged.
      EXPECT_GT(half ? -low : high, 0.45f) << name << ": the half reaches up or down";
      EXPECT_LT(half ? high : -low, 0.0001f) << name << ": and stays on its side of the horizon";
    }
  scene_reset();
}

