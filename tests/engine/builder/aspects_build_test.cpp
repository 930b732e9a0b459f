// aspects_build_test.cpp -- the build in-process over a small working
// folder: X-visuals with their frames, textures and box files, visual files
// rewritten line by line, numbered picture frames, the background picture,
// the null sound, the network marker, and a list with nothing switched on.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "../run/runkit.h"
#include "builder/compiler.h"
#include "core/engine.h"
#include "testenv.h"

namespace {

// Rotates each 32-bit word right by 11 and then applies the XOR; the order matters, as the two
// steps do not commute. One to three bytes at the end are left as they are: of the 14 bytes in
// "BMpaint-pixels", three words are changed and "ls" stays plain. memcpy avoids reading a word at
// an unaligned address.
std::string unscramble(std::string s) {
  for (size_t i = 0; i + 4 <= s.size(); i += 4) {
    uint32_t w;
    memcpy(&w, s.data() + i, 4);
    w = (w >> 11 | w << 21) ^ 0x5A3C96E1u;
    memcpy(&s[i], &w, 4);
  }
  return s;
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF.
std::string lower(std::string s) {
  for (char& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

// Works out the name the build should give a copy, from the full path in lower case. The hash
// multiplies by 31 and wraps at 32 bits; bytes from 0x80 up count as negative, so 0xE9 adds -23.
// For "ab" it is 97 * 31 + 98 = 3105, giving 00000C21.dat.
std::string hashed(const std::string& path) {
  uint32_t h = 0;
  for (unsigned char c : lower(path)) h = h * 31u + (uint32_t)(int32_t)(signed char)c;
  char out[16];
  snprintf(out, sizeof out, "%08X.dat", h);
  return out;
}

// Field 2 and 3 replaced in a particle record, field 47 set.
std::string element(const std::string& name, const std::string& aspect, const std::string& sound,
                    int net_bits = 0) {
  std::string r = runkit_record({name, "var k=0\n", 1});
  std::vector<std::string> f;
  size_t start = 0;
  // Splits at every bar and keeps empty fields, so the positions stay true; the last field is the
  // one with no bar after it.
  for (;;) {
    size_t bar = r.find('|', start);
    f.push_back(r.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // Makes index 46 valid even if the record is shorter. Indexes count from 0, so f[1] is field 2
  // and f[46] is field 47.
  f.resize(50);
  f[1] = aspect;
  f[2] = sound;
  f[46] = std::to_string(net_bits);
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) out += (i ? "|" : "") + f[i];
  return out;
}

// Lays out a project: a comment line, the record count, one record per line, the settings line,
// then each brain under "@" and its index from 0. The count must match the records, so it is taken
// from the vector.
std::string project(const std::vector<std::string>& records, const std::string& settings) {
  std::string p = ";test\r\n" + std::to_string(records.size()) + "\r\n";
  for (const auto& r : records) p += r + "\r\n";
  p += settings + "\r\n";
  for (size_t k = 0; k < records.size(); ++k) p += "@" + std::to_string(k) + "\r\nvar k=0\r\n";
  return p;
}

// Each test gets its own folder, with the working files under wf and the build's result in out. A
// test writes its sources, picks one list entry with list_only, runs the build and reads the
// copies back.
class AspectsBuild : public ::testing::Test {
 protected:
  std::string wf, out;
  void SetUp() override {
    engine_memory_init();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // literal. Paths are joined by plain concatenation, hence the slash added to the result.
    char pattern[] = "/tmp/zelko-build-XXXXXX";
    wf = std::string(mkdtemp(pattern)) + "/";
    out = wf + "zelkoexe/";
    text_set(ENGINE.working_folder, wf.c_str());
    text_set(ENGINE.data_folder, (wf + "data/").c_str());
    text_set(ENGINE.engine_path, "engine.dll");
    text_set(SETTINGS.paths[16], "Unit Game");
    // The title field is 32 bytes: "Zelko 3.2" has 9 characters and 23 spaces follow. The chosen
    // name "Unit Game" also has 9, so the expected engine copy keeps the same padding.
    testenv_write(wf + "engine.dll", "ELF...Zelko 3.2" + std::string(23, ' ') + "...");
    testenv_write(wf + "data/font.fnt", "font");
  }
  void TearDown() override { testenv_remove_tree(wf); }
  // Resetting and then toggling entry 0 leaves nothing switched on, which is the whole effect for
  // an entry of -1. Otherwise the one entry is filled with its two pictures, the project path and
  // a 1 that switches it on.
  void list_only(int entry, const std::string& project_path) {
    compiler_list_reset();
    compiler_list_toggle(0);
    if (entry >= 0) {
      text* t = text_set(text_new(), (wf + "images/wait_.pcx|" + wf + "images/anykey_.pcx|" + project_path + "|1|").c_str());
      text_copy(&COMPILER.list[entry], t);
      text_release(t);
    }
  }
};

TEST_F(AspectsBuild, XVisualsVisualsFramesBackgroundAndSounds) {
  // An X-visual with two frames; textures beside it, one with a .pcx twin,
  // one reaching out of the folder (not copied).
  testenv_write(wf + "xvisuals/car/car.x", "xof 0302txt\nTextureFilename { \"paint.bmp\"; }\n"
                                            "TextureFilename { \"../../secret.bmp\"; }\n");
  testenv_write(wf + "xvisuals/car/car.txt", "box\n1\n-1\n2\n-2\n3\n-3\n");
  // The project names only car.x; this second frame has to be found by its number. wheel.PPM is
  // named in this frame alone, so textures must be gathered from later frames too.
  testenv_write(wf + "xvisuals/car/car_002.x", "xof 0302txt\nTextureFilename { \"wheel.PPM\"; }\n");
  testenv_write(wf + "xvisuals/car/paint.bmp", "BMpaint-pixels");
  // No model names this file. It travels because it shares its stem with paint.bmp, and unlike the
  // .bmp it is copied unscrambled.
  testenv_write(wf + "xvisuals/car/paint.pcx", "pcx-twin-plain");
  testenv_write(wf + "xvisuals/car/wheel.PPM", "P6 wheel");
  // This is where "../../secret.bmp" leads from xvisuals/car/. The file has to exist, or its
  // absence from the output would prove nothing.
  testenv_write(wf + "secret.bmp", "outside the kit");
  // A visual file naming two models and a texture.
  testenv_write(wf + "visuals/ship.v3d",
                "1|./images/hull.bmp|./3dsfiles/hull.3ds|1|3|0|0|0|0|0|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|255|255|255|0|1|./3dsfiles/hullb.3ds|0\r\n"
                "2|./images/hull.bmp|./3dsfiles/hull.3ds|1|3|0|0|0|0|0|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|255|255|255|0|1|./3dsfiles/hull.3ds|0\r\n");
  testenv_write(wf + "images/hull.bmp", "BMhull");
  testenv_write(wf + "3dsfiles/hull.3ds", "MM-hull-model");
  testenv_write(wf + "3dsfiles/hullb.3ds", "MM-hull-target");
  // A picture with numbered frames, a background picture, the null sound.
  testenv_write(wf + "sprites/Walk.pcx", "frame-one-bytes");
  // Later frames keep the stem and carry their number as the extension. The capital W matters: the
  // hash uses the path in lower case, but on a case-sensitive file system the source opens only as
  // Walk.
  testenv_write(wf + "sprites/Walk.002", "frame-two-bytes");
  testenv_write(wf + "sprites/Walk.003", "frame-three");
  testenv_write(wf + "sounds/null_.wav", "RIFFnull");
  testenv_write(wf + "sounds/default_.wav", "RIFFdefault");
  testenv_write(wf + "bckgrnds/sky.pcx", "sky-picture");
  testenv_write(wf + "projects/k/p.prj",
                project({element("car", "./xvisuals/car/car.x", "./sounds/null_.wav"),
                         element("ship", "./visuals/ship.v3d", "./sounds/gone.wav"),
                         element("walker", "./sprites/Walk.pcx", "./sounds/null_.wav", 0x10)},
                        "./bckgrnds/sky.pcx|1|"));
  list_only(0, wf + "projects/k/p.prj");
  ASSERT_EQ(compiler_build_list(), 1);

  // X-visual: own names, scrambled; textures scrambled, .pcx twin plain, box file.
  EXPECT_EQ(unscramble(testenv_read(out + "car.x")), testenv_read(wf + "xvisuals/car/car.x"));
  EXPECT_EQ(unscramble(testenv_read(out + "car_002.x")), testenv_read(wf + "xvisuals/car/car_002.x"));
  EXPECT_EQ(unscramble(testenv_read(out + "car.txt")), testenv_read(wf + "xvisuals/car/car.txt"));
  EXPECT_EQ(unscramble(testenv_read(out + "paint.bmp")), "BMpaint-pixels");
  EXPECT_EQ(testenv_read(out + "paint.pcx"), "pcx-twin-plain");
  EXPECT_EQ(unscramble(testenv_read(out + "wheel.PPM")), "P6 wheel");
  EXPECT_FALSE(testenv_exists(out + "secret.bmp"));

  // Visual: written plainly under its hashed name, its lines pointing at copies.
  std::string ship = testenv_read(out + hashed(wf + "visuals/ship.v3d"));
  // The "./" paths in the visual file are hashed as full paths under the working folder, so the
  // expected names are built from wf.
  std::string hull = hashed(wf + "3dsfiles/hull.3ds"), hullb = hashed(wf + "3dsfiles/hullb.3ds");
  std::string texture = hashed(wf + "images/hull.bmp");
  // Comparing the whole file shows that only the path fields change, while the numbers and line
  // ends stay. The last path differs between the lines, hullb in the first and hull in the second,
  // so each must be mapped by itself.
  EXPECT_EQ(ship, "1|./" + texture + "|./" + hull + "|1|3|0|0|0|0|0|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|255|255|255|0|1|./" +
                      hullb + "|0\r\n2|./" + texture + "|./" + hull +
                      "|1|3|0|0|0|0|0|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|255|255|255|0|1|./" + hull + "|0\r\n");
  EXPECT_EQ(unscramble(testenv_read(out + hull)), "MM-hull-model");
  EXPECT_EQ(unscramble(testenv_read(out + hullb)), "MM-hull-target");
  EXPECT_EQ(unscramble(testenv_read(out + texture)), "BMhull");

  // Picture frames follow the hashed name.
  std::string walk = hashed(wf + "sprites/Walk.pcx");
  // Drops "dat" but keeps the dot, so adding "002" gives the name of the second frame.
  std::string walk_stem = walk.substr(0, walk.size() - 3);
  EXPECT_EQ(unscramble(testenv_read(out + walk)), "frame-one-bytes");
  EXPECT_EQ(unscramble(testenv_read(out + walk_stem + "002")), "frame-two-bytes");
  EXPECT_EQ(unscramble(testenv_read(out + walk_stem + "003")), "frame-three");
  EXPECT_FALSE(testenv_exists(out + walk_stem + "004"));

  // Sounds: the null sound by name, a missing one as its folder's default.
  EXPECT_EQ(unscramble(testenv_read(out + "null_.wav")), "RIFFnull");
  // The name comes from the missing gone.wav and only the bytes come from default_.wav, so the
  // level can refer to it like any other copy.
  EXPECT_EQ(unscramble(testenv_read(out + hashed(wf + "sounds/gone.wav"))), "RIFFdefault");

  // The level refers to the copies only; the background too.
  std::string level = unscramble(testenv_read(out + "level001.prj"));
  EXPECT_NE(level.find("car|./car.x|./null_.wav|"), std::string::npos) << level;
  EXPECT_NE(level.find("ship|./" + hashed(wf + "visuals/ship.v3d") + "|./" + hashed(wf + "sounds/gone.wav") + "|"),
            std::string::npos) << level;
  EXPECT_NE(level.find("walker|./" + walk + "|./null_.wav|"), std::string::npos) << level;
  std::string sky = hashed(wf + "bckgrnds/sky.pcx");
  // The line breaks on both sides pin the match to a whole line, the settings line of the level.
  EXPECT_NE(level.find("\r\n./" + sky + "|1|\r\n"), std::string::npos) << level;
  EXPECT_EQ(unscramble(testenv_read(out + sky)), "sky-picture");

  // Field 47 of the walker has a bit outside 0xCC: network play.
  EXPECT_EQ(testenv_read(out + "netmode.ini"), "\r\n");
  EXPECT_EQ(testenv_read(out + "font.fnt"), "font");
  std::string engine = testenv_read(out + "Unit-Game");
  EXPECT_EQ(engine, "ELF...Unit Game" + std::string(23, ' ') + "...");
}

TEST_F(AspectsBuild, AMissingModelTravelsAsTheDefaultModel) {
  // The test run loads the default model for a missing one; the copy must
  // load the same.
  testenv_write(wf + "visuals/lost.v3d",
                "1|./images/lost.bmp|./3dsfiles/gone.3ds|1|3|0|0|0|0|0|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|255|255|255|0|1|./3dsfiles/gone.3ds|0\r\n");
  testenv_write(wf + "3dsfiles/default_.3ds", "MM-default-model");
  testenv_write(wf + "sounds/null_.wav", "RIFFnull");
  // The settings line "|1|" has an empty first field, so this project has no background picture.
  testenv_write(wf + "projects/k/p.prj", project({element("lost", "./visuals/lost.v3d", "./sounds/null_.wav")}, "|1|"));
  list_only(0, wf + "projects/k/p.prj");
  ASSERT_EQ(compiler_build_list(), 1);
  std::string gone = hashed(wf + "3dsfiles/gone.3ds");
  // The visual must still point at the hashed name of gone.3ds; the default model's bytes are
  // stored under that name.
  EXPECT_NE(testenv_read(out + hashed(wf + "visuals/lost.v3d")).find("|./" + gone + "|"), std::string::npos);
  EXPECT_EQ(unscramble(testenv_read(out + gone)), "MM-default-model");
}

TEST_F(AspectsBuild, NetworkMarkerFromSynchronisedGlobals) {
  // A bit of field 47 outside 0xCC makes the game a network one, and so does a list of globals in
  // the third settings field. 0xCC alone sets all the allowed bits and must not; 0x01 lies outside
  // them.
  struct Case {
    int net_bits;
    const char* settings;
    bool network;
  } cases[] = {{0xCC, "||", false}, {0x01, "||", true}, {0, "||12,40(2)", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    testenv_write(wf + "projects/k/n.prj", project({element("e", "-", "-", c.net_bits)}, c.settings));
    // Entries count from 0 and level files from 1, so entry 3 becomes level004.prj.
    list_only(3, wf + "projects/k/n.prj");
    ASSERT_EQ(compiler_build_list(), 1);
    EXPECT_TRUE(testenv_exists(out + "level004.prj"));
    EXPECT_EQ(testenv_exists(out + "netmode.ini"), c.network);
  }
}

TEST_F(AspectsBuild, NothingSwitchedOnBuildsNothing) {
  // A leftover level shows that the output folder is emptied even when the build returns 0 and
  // writes no engine or level list.
  testenv_write(out + "level001.prj", "from before");
  list_only(-1, "");
  EXPECT_EQ(compiler_build_list(), 0);
  EXPECT_FALSE(testenv_exists(out + "level001.prj")) << "the folder is emptied";
  EXPECT_FALSE(testenv_exists(out + "Unit-Game"));
  EXPECT_FALSE(testenv_exists(out + "multilev.ini"));
}

}  // namespace
