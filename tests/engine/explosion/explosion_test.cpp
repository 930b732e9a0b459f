// Explosion generator: script lines and files, the split model's bytes, the
// motion of a triangle (direction, spin, drag, gravity), the frame models
// and the rewritten visual, the script loop, and run mode 8 end to end.
#include <gtest/gtest.h>
#include <math.h>
#include <sys/stat.h>

#include "../uitools/uitools_support.h"
#include "render/model3ds.h"
#include "testenv.h"
#include "tools/explosion.h"

namespace {

// The tables stay loaded for the rest of the process: the static flag makes later calls return at
// once, so the motion tests and the fixture's SetUp can all call this in any order.
void load_tables() {
  static bool done = false;
  if (done) return;
  done = true;
  engine_memory_init();
  text* folder = text_new();
  text_set(folder, ZELKO_ROOT "/data/");
  engine_tables_load(folder);
  text_release(folder);
}

// A .3ds file of our own writing: vertices in the file's order (x, y, z up),
// faces sharing them.
std::string source_3ds(const std::vector<float>& v, const std::vector<int>& faces) {
  // Multi-byte values go out low byte first. u32 is two u16 writes, low half first, so 0x00014110
  // becomes the bytes 10 41 01 00.
  auto u16 = [](std::string* s, uint32_t x) { s->push_back((char)(x & 255)), s->push_back((char)(x >> 8)); };
  auto u32 = [&](std::string* s, uint32_t x) { u16(s, x & 0xFFFF), u16(s, x >> 16); };
  std::string verts, faces_chunk;
  // A chunk's length counts its own 6-byte header. The vertex chunk adds a 2-byte count and 12
  // bytes a vertex; v holds single floats, hence 4 * v.size(). The square's 12 floats give 8 + 48
  // = 56 bytes and a count of 4.
  u16(&verts, 0x4110), u32(&verts, 8 + 4 * (uint32_t)v.size()), u16(&verts, (uint32_t)v.size() / 3);
  for (float f : v) {
    uint32_t b;
    // The float's bit pattern is copied unchanged, so the bytes can go out through u32.
    memcpy(&b, &f, 4);
    u32(&verts, b);
  }
  // A face takes 8 bytes: three 16-bit indices and a flags word. The square's 6 indices make 8 + 8
  // * 6 / 3 = 24 bytes and a count of 2.
  u16(&faces_chunk, 0x4120), u32(&faces_chunk, 8 + 8 * (uint32_t)faces.size() / 3);
  u16(&faces_chunk, (uint32_t)faces.size() / 3);
  // faces.size() must be a multiple of 3, since each round reads three indices. The flags are 7
  // here, while the split model must write 0, so flags carried over from the source would show up
  // in the model test.
  for (size_t i = 0; i < faces.size(); i += 3)
    u16(&faces_chunk, faces[i]), u16(&faces_chunk, faces[i + 1]), u16(&faces_chunk, faces[i + 2]), u16(&faces_chunk, 7);
  std::string mesh = verts + faces_chunk;
  std::string tri;
  // The enclosing chunks are built from the inside out, because each header holds the length of
  // everything within it, plus its own 6 bytes.
  u16(&tri, 0x4100), u32(&tri, 6 + (uint32_t)mesh.size());
  tri += mesh;
  std::string obj;
  // The extra 4 bytes are the object's name with its closing zero. The explicit length of 4 in the
  // string below keeps that zero; without it the length field would be one byte too big.
  u16(&obj, 0x4000), u32(&obj, 6 + 4 + (uint32_t)tri.size());
  obj += std::string("box", 4) + tri;
  std::string ed;
  u16(&ed, 0x3D3D), u32(&ed, 6 + (uint32_t)obj.size());
  ed += obj;
  std::string main;
  u16(&main, 0x4D4D), u32(&main, 6 + (uint32_t)ed.size());
  return main + ed;
}

// A unit square (two triangles sharing an edge) lying flat, raised by 0.25.
const std::vector<float> SQUARE = {0, 0, 0.25f, 1, 0, 0.25f, 1, 1, 0.25f, 0, 1, 0.25f};
// Vertices 0 and 2 are in both faces: they are the ends of the shared diagonal, which the split
// has to duplicate.
const std::vector<int> SQUARE_FACES = {0, 1, 2, 0, 2, 3};

// The result is a flat list with nine numbers a triangle: x, y and z of its three corners, in
// thousandths. Tests index it as tris[9 * triangle + 3 * corner + axis].
std::vector<int32_t> mesh_of(const std::string& bytes) {
  return explosion_mesh_parse((const uint8_t*)bytes.data(), (int32_t)bytes.size());
}

// The top byte is widened to unsigned before the shift, so a value of 0x80 or more does not run
// into the sign bit of an int. The caller must make sure that four bytes are there.
uint32_t word_at(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
uint32_t half_at(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// Starts from the defaults, so a test names only the values it cares about and the rest stay as
// explosion_script_defaults sets them. The lines go through the real line parser one at a time.
ExplosionScript script_of(const std::string& lines) {
  ExplosionScript s;
  explosion_script_defaults(&s);
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    // The last line may lack its newline; it then ends with the string, and start moves past the
    // size, which ends the loop.
    if (end == std::string::npos) end = lines.size();
    explosion_script_line(T(lines.substr(start, end - start)), &s);
    start = end + 1;
  }
  return s;
}

// No motion at all: velocity, spin and gravity 0.
const char* STILL = "velocity=0/0\nspin=0/0\ngravity=0/0\nx angle=0/0\nz angle=0/0\n";

TEST(ExplosionScript, LinesNameValuesAndFilesFallBackToDefaults) {
  engine_memory_init();
  ExplosionScript d;
  explosion_script_defaults(&d);
  const int32_t want_min[EXP_NAMES] = {500, 480, 3000, 510, 0, -90, -90, 1};
  const int32_t want_max[EXP_NAMES] = {500, 480, 3000, 510, 0, 90, 90, 30};
  for (int k = 0; k < EXP_NAMES; ++k) {
    EXPECT_EQ(d.min[k], want_min[k]) << EXPLOSION_NAMES[k];
    EXPECT_EQ(d.max[k], want_max[k]) << EXPLOSION_NAMES[k];
  }
  struct Case { const char* line; int known; int index; int32_t min, max; };
  // A single number sets both bounds, bounds in falling order are stored as written, and blanks
  // and capitals in the name do not matter. For the lines that are not known, the row looks at
  // velocity, which must still have its default of 500.
  const Case cases[] = {
      {"velocity=100/200", 1, EXP_VELOCITY, 100, 200},
      {"air density=1000/2000", 1, EXP_AIR_DENSITY, 1000, 2000},
      {"  Spin = -5/7", 1, EXP_SPIN, -5, 7},
      {"gravity=-3", 1, EXP_GRAVITY, -3, -3},
      {"x angle=45/-45", 1, EXP_X_ANGLE, 45, -45},
      {"z angle=0/0", 1, EXP_Z_ANGLE, 0, 0},
      {"frames=2/9", 1, EXP_FRAMES, 2, 9},
      {"dummy=1/2", 1, EXP_DUMMY, 1, 2},
      {"speed=1/2", 0, EXP_VELOCITY, 500, 500},
      {"velocity 100/200", 0, EXP_VELOCITY, 500, 500},
      {"; velocity=1/2", 0, EXP_VELOCITY, 500, 500},
  };
  for (const Case& c : cases) {
    ExplosionScript s;
    explosion_script_defaults(&s);
    EXPECT_EQ(explosion_script_line(T(c.line), &s), c.known) << c.line;
    EXPECT_EQ(s.min[c.index], c.min) << c.line;
    EXPECT_EQ(s.max[c.index], c.max) << c.line;
    for (int k = 0; k < EXP_NAMES; ++k)
      if (k != c.index) EXPECT_EQ(s.min[k], d.min[k]) << c.line << ": only its own value changes";
  }
  // A file: CR LF lines, a last line without its end; a missing file keeps the defaults.
  std::string dir = scratch_folder();
  // The noise line and the blank one must be passed over without ending the read, as spin comes
  // after them.
  write_file(dir + "a.exp", "frames=3/4\r\nnoise\r\n\r\nspin=1/2");
  ExplosionScript s;
  EXPECT_EQ(explosion_script_read(T(dir + "a.exp"), &s), 1);
  EXPECT_EQ(s.min[EXP_FRAMES], 3);
  EXPECT_EQ(s.max[EXP_FRAMES], 4);
  EXPECT_EQ(s.max[EXP_SPIN], 2);
  EXPECT_EQ(s.max[EXP_VELOCITY], 500);
  // A value that is not the default is planted first, so the 1 found after the failed read proves
  // that a missing file resets the script and does not just leave it alone.
  s.min[EXP_FRAMES] = 77;
  EXPECT_EQ(explosion_script_read(T(dir + "none.exp"), &s), 0);
  EXPECT_EQ(s.min[EXP_FRAMES], 1);
  // The default text reads back as the defaults.
  write_file(dir + "d.exp", explosion_default_text());
  explosion_script_read(T(dir + "d.exp"), &s);
  EXPECT_EQ(memcmp(&s, &d, sizeof s), 0);
}

TEST(ExplosionModel, SeparateTrianglesWithMatchingChunkLengths) {
  engine_memory_init();
  std::vector<int32_t> tris = mesh_of(source_3ds(SQUARE, SQUARE_FACES));
  // Two triangles of three corners with three coordinates each make 18 numbers. The file itself
  // has only four vertices.
  ASSERT_EQ(tris.size(), 18u) << "four shared vertices become six";
  // Reader axes: y is the file's z (up); thousandths.
  const int32_t first[9] = {0, 250, 0, 1000, 250, 0, 1000, 250, 1000};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(tris[k], first[k]) << k;
  std::vector<uint8_t> b = explosion_model_bytes(tris);
  // 40 bytes come before the vertex chunk. That chunk takes 8 + 72 = 80 bytes, so the face chunk
  // starts at 120, and its 8 + 16 = 24 bytes end the model at 144.
  const size_t size = 40 + 8 + 36 * 2 + 8 + 8 * 2;
  ASSERT_EQ(b.size(), size);
  struct Chunk { size_t at; uint32_t id, length; };
  // The last two chunks lie side by side; each of the others reaches to the end of the file, so
  // its length is the size less its own offset.
  const Chunk chunks[] = {{0, 0x4D4D, size},     {16, 0x3D3D, size - 16}, {22, 0x4000, size - 22},
                          {34, 0x4100, size - 34}, {40, 0x4110, 8 + 72},   {120, 0x4120, 8 + 16}};
  for (const Chunk& c : chunks) {
    EXPECT_EQ(half_at(b, c.at), c.id) << c.at;
    EXPECT_EQ(word_at(b, c.at + 2), c.length) << c.at;
  }
  EXPECT_EQ(half_at(b, 46), 6u) << "vertices";
  EXPECT_EQ(half_at(b, 126), 2u) << "faces";
  for (int f = 0; f < 2; ++f) {
    // Face f owns vertices 3f to 3f + 2, so the second face has 3, 4 and 5 and nothing is shared.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(half_at(b, 128 + 8 * f + 2 * k), (uint32_t)(3 * f + k));
    EXPECT_EQ(half_at(b, 128 + 8 * f + 6), 0u) << "flags";
  }
  // The engine's own reader gives the triangles back.
  EXPECT_EQ(mesh_of(std::string(b.begin(), b.end())), tris);
  // No triangles: a model without faces that still reads.
  std::vector<uint8_t> empty = explosion_model_bytes({});
  // 56 is the 40 bytes in front plus two 8-byte chunks whose counts are zero.
  EXPECT_EQ(empty.size(), 56u);
  // The vector starts with an element in it, so finding it empty shows that the parser cleared it.
  std::vector<float> none = {1};
  EXPECT_EQ(model3ds_parse(empty.data(), (int32_t)empty.size(), &none), 1);
  EXPECT_TRUE(none.empty());
  // Coordinates are rounded to the nearest thousandth; an unusable file gives nothing.
  std::vector<int32_t> r = mesh_of(source_3ds({0.0004f, -0.0006f, 2.0006f, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
  ASSERT_EQ(r.size(), 9u);
  // 0.4 thousandths round to 0, 2000.6 to 2001 and -0.6 to -1. The negative value shows that
  // rounding goes to the nearest and not towards zero. The file's y and z have changed places here
  // too.
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 2001);
  EXPECT_EQ(r[2], -1);
  EXPECT_TRUE(mesh_of("not a model at all").empty());
}

TEST(ExplosionMotion, RotationDragAndStartingState) {
  load_tables();
  // A quarter turn is 46080 units, so a degree is 512 and a full turn 184320. A positive angle
  // takes x to y about axis 2, y to z about axis 0, and x to z about axis 1. Angles no larger than
  // skip leave the vector as it is.
  struct Turn { int axis; int32_t angle, skip; int32_t in[3], out[3]; };
  const Turn turns[] = {
      {2, 46080, 64, {1000, 0, 0}, {0, 1000, 0}},
      {2, -46080, 64, {1000, 0, 0}, {0, -1000, 0}},
      {0, 46080, 64, {0, 1000, 0}, {0, 0, 1000}},
      {1, 46080, 64, {1000, 0, 0}, {0, 0, 1000}},
      {1, 92160 + 184320, 64, {1000, 0, 0}, {-1000, 0, 0}},
      {2, 64, 64, {1000, 0, 0}, {1000, 0, 0}},   // 64 units: skipped
      {2, 64, 63, {1000, 0, 0}, {999, 2, 0}},    // one table step
  };
  for (const Turn& t : turns) {
    int32_t v[3] = {t.in[0], t.in[1], t.in[2]};
    explosion_rotate(v, t.axis, t.angle, t.skip);
    // A tolerance of 1 allows for the rounding of integer arithmetic. One table step of 64 units
    // is an eighth of a degree, whose sine times 1000 is about 2.18, hence the 2 in the last row.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], t.out[k], 1) << "axis " << t.axis << " angle " << t.angle << " k " << k;
  }
  struct Drag { int32_t v, d, out; };
  // The figures fit a loss of v * |v| / |d|: 500 * 500 / 49520 is 5, which leaves 495. At 60000
  // the loss would be about 72700, more than the speed itself, so the result is 0. The square,
  // 3600000000, does not fit in 32 signed bits.
  const Drag drags[] = {
      {500, 49520, 495}, {-500, 49520, -495}, {500, -49520, 495}, {0, 49520, 0},
      {500, 0, 500},  // no divisor: no drag
      {60000, 49520, 0},  // would turn round: comes to rest
      {-60000, 49520, 0},
  };
  for (const Drag& d : drags) EXPECT_EQ(explosion_drag(d.v, d.d), d.out) << d.v << " / " << d.d;
  // Direction: upwards, tilted about z and then about x.
  struct Start { const char* script; int32_t velocity[3]; };
  // The row with both angles at 90 fixes the order. Turning about z first gives (-1000, 0, 0),
  // which the turn about x leaves alone; the other order would end at (0, 0, 1000).
  const Start starts[] = {
      {"velocity=1000/1000\nx angle=0/0\nz angle=0/0", {0, 1000, 0}},
      {"velocity=1000/1000\nx angle=0/0\nz angle=90/90", {-1000, 0, 0}},
      {"velocity=1000/1000\nx angle=90/90\nz angle=0/0", {0, 0, 1000}},
      {"velocity=1000/1000\nx angle=90/90\nz angle=90/90", {-1000, 0, 0}},
      {"velocity=1000/1000\nx angle=-90/-90\nz angle=-90/-90", {1000, 0, 0}},
  };
  for (const Start& s : starts) {
    // Equal bounds leave the random pick one possible value, so the starting state can be compared
    // exactly.
    ExplosionScript sc = script_of(std::string(s.script) + "\nspin=7/7\nair density=480/480\ngravity=-3/-3");
    ExplosionPiece p = explosion_piece_start(&sc);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p.velocity[k], s.velocity[k], 1) << s.script << " k " << k;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.spin[k], 7);
    // The piece keeps a divisor and not the density itself: thicker air gives a smaller divisor
    // and so more drag. A density of 50000 gives 0, which means no drag.
    EXPECT_EQ(p.drag, 50000 - 480);
    EXPECT_EQ(p.gravity, -3);
  }
  // Bounds in either order give picks inside the range.
  ExplosionScript sc = script_of("velocity=900/1000\nspin=300/-300\nx angle=0/0\nz angle=0/0");
  // The same ranges as in sc with the bounds swapped. Both angles are 0, so the whole speed is in
  // velocity[1] and can be checked against the range directly.
  ExplosionScript rev = script_of("velocity=1000/900\nspin=-300/300\nx angle=0/0\nz angle=0/0");
  for (int i = 0; i < 50; ++i) {
    for (ExplosionScript* s : {&sc, &rev}) {
      pump_messages();  // the picks follow the pump counter
      ExplosionPiece p = explosion_piece_start(s);
      EXPECT_GE(p.velocity[1], 900);
      EXPECT_LE(p.velocity[1], 1000);
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(p.spin[k] >= -300 && p.spin[k] <= 300) << p.spin[k];
    }
  }
}

TEST(ExplosionMotion, StepMovesSpinsAboutTheCentreAndSlowsDown) {
  load_tables();
  const std::vector<int32_t> start = {0, 0, 0, 3000, 0, 0, 0, 3000, 0};
  std::vector<int32_t> tris = start;
  // The drag divisor is 0, so gravity, the last value, is all that changes the velocity in this
  // step.
  ExplosionPiece p = {{10, 20, 30}, {0, 0, 0}, 0, 0, -5};
  std::vector<ExplosionPiece> pieces = {p};
  explosion_step(&tris, &pieces);
  // The triangle moves by the velocity the step began with: y rises by 20, and only afterwards
  // does gravity bring the speed down to 15. The falling frames further down depend on this order.
  for (int v = 0; v < 3; ++v)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(tris[v * 3 + k], start[v * 3 + k] + p.velocity[k]);
  EXPECT_EQ(pieces[0].velocity[0], 10);
  EXPECT_EQ(pieces[0].velocity[1], 15) << "gravity on the vertical speed";
  EXPECT_EQ(pieces[0].velocity[2], 30);
  // Drag shrinks every component each frame.
  pieces[0] = {{500, -500, 0}, {0, 0, 0}, 49520, 0, 0};
  explosion_step(&tris, &pieces);
  EXPECT_EQ(pieces[0].velocity[0], 495);
  EXPECT_EQ(pieces[0].velocity[1], -495);
  // Spin of a quarter turn about z turns the triangle about its centroid,
  // which stays where it was; spins of 64 units or less do nothing.
  struct Spin { int32_t spin[3]; bool moves; };
  // The last row must leave the triangle as it was: two spins sit exactly at the 64-unit limit,
  // and the third is a full turn backwards.
  const Spin spins[] = {{{0, 0, 46080}, true}, {{46080, 0, 0}, true}, {{0, 46080, 0}, true}, {{64, 64, -184320}, false}};
  for (const Spin& s : spins) {
    tris = start;
    pieces[0] = {{0, 0, 0}, {s.spin[0], s.spin[1], s.spin[2]}, 0, 0, 0};
    explosion_step(&tris, &pieces);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR((tris[k] + tris[3 + k] + tris[6 + k]) / 3, (start[k] + start[3 + k] + start[6 + k]) / 3, 2);
    // The edge from vertex 0 to vertex 1 is 3000 long at the start. Its length must survive the
    // turn, or the triangle has been stretched.
    double edge = hypot(hypot(tris[3] - tris[0], tris[4] - tris[1]), tris[5] - tris[2]);
    EXPECT_NEAR(edge, 3000, 3) << "a rigid turn";
    EXPECT_EQ(tris != start, s.moves) << s.spin[0] << " " << s.spin[1] << " " << s.spin[2];
  }
  // Vertex 1 of the quarter turn about z: (3000, 0) about the centre (1000, 1000) -> (2000, 3000).
  tris = start;
  pieces[0] = {{0, 0, 0}, {0, 0, 46080}, 0, 0, 0};
  // Relative to the centre, vertex 1 is at (2000, -1000). A quarter turn takes that to (1000,
  // 2000), and adding the centre back gives (2000, 3000).
  explosion_step(&tris, &pieces);
  EXPECT_NEAR(tris[3], 2000, 2);
  EXPECT_NEAR(tris[4], 3000, 2);
}

// Generation in a scratch working folder with the model in m/.
struct ExplosionFrames : ::testing::Test {
  std::string dir;
  // Runs before each test of the fixture. The tables load only once, but the tools, the folder and
  // the source model are set up anew.
  void SetUp() override {
    load_tables();
    tools_setup();
    dir = scratch_folder();
    mkdir((dir + "m").c_str(), 0755);
    // The visuals name their models as ./m/..., which is resolved from the working folder; the
    // frame files therefore land in dir, where the tests look for them.
    text_set(ENGINE.working_folder, dir.c_str());
    write_file(dir + "m/box.3ds", source_3ds(SQUARE, SQUARE_FACES));
  }
  // A visual line of 31 fields: frame 1, source model, morphing percentage.
  static std::string line(const std::string& source, const std::string& target, int morph) {
    // This piece fills fields 1 to 12, the loop 13 to 29, and the target and percentage are 30 and
    // 31. Fields 13 to 29 hold their own numbers, so a value copied to the wrong place is noticed.
    std::string l = "1|tex.pcx|" + source + "|2|3|0|0|0|0|0|0|1000";
    for (int f = 13; f <= 29; ++f) l += "|" + std::to_string(f);
    return l + "|" + target + "|" + std::to_string(morph);
  }
  int run(const std::string& first_line, const std::string& script) {
    // The second line stands for an earlier explosion. A successful run must drop it, and a failed
    // one must leave it there.
    write_file(dir + "v.v3d", first_line + "\r\n2|old|./m/old.3ds\r\n");
    ExplosionScript s = script_of(script);
    text* first = text_new();
    // The line is copied into a text that this function owns and releases, and is read before
    // explosion_generate rewrites the file it comes from.
    text_copy(first, explosion_first_line(T(dir + "v.v3d")));
    int n = explosion_generate(T(dir + "v.v3d"), first, &s);
    text_release(first);
    return n;
  }
  std::vector<std::string> visual_lines() {
    std::string all = testenv_read(dir + "v.v3d");
    std::vector<std::string> lines;
    size_t at = 0, end;
    while ((end = all.find("\r\n", at)) != std::string::npos) lines.push_back(all.substr(at, end - at)), at = end + 2;
    EXPECT_EQ(at, all.size()) << "every line ends CR LF";
    return lines;
  }
  static std::string field_of(const std::string& l, int n) {
    return S(field_get(T(l), n, '|'));
  }
};

TEST_F(ExplosionFrames, FrameModelsAndVisualLinesWithAndWithoutMorphing) {
  struct Case { const char* name; const char* source; int morph; const char* frames; int count; };
  // The count is the span of the bounds with both ends included: 7/5 gives 3 frames, numbered 001
  // to 003 and not 5 to 7. That row also uses backslashes, which the new lines must keep.
  const Case cases[] = {
      {"three frames", "./m/box.3ds", 0, "frames=1/3", 3},
      {"morphing from frame 1", "./m/box.3ds", 50, "frames=1/3", 3},
      {"bounds in either order", ".\\m\\box.3ds", 0, "frames=7/5", 3},
      {"one frame leaves a single frame", "./m/box.3ds", 0, "frames=1/1", 1},
  };
  for (const Case& c : cases) {
    const std::string first = line(c.source, "./m/t.3ds", c.morph);
    ASSERT_EQ(run(first, std::string(c.frames) + "\nvelocity=100/200"), c.count) << c.name;
    const std::string stem = std::string(c.source).substr(0, strlen(c.source) - 4);
    // Goes one past the count, so that a frame too many is found as well. Each file is removed
    // after its check, or it would pass for output of the next case.
    for (int k = 1; k <= c.count + 1; ++k) {
      char b[8];
      snprintf(b, sizeof b, "%03d", k);
      std::string model = dir + "m/box" + b + ".3ds";
      EXPECT_EQ(exists(model), k <= c.count) << c.name << " " << model;
      if (k <= c.count) EXPECT_EQ(mesh_of(testenv_read(model)).size(), 18u) << c.name;
      remove(model.c_str());
    }
    std::vector<std::string> lines = visual_lines();
    ASSERT_EQ((int)lines.size(), c.count) << c.name << ": the old lines are gone";
    EXPECT_EQ(lines[0], first) << c.name << ": the first line unchanged";
    for (int i = 2; i <= c.count; ++i) {
      char b[8];
      snprintf(b, sizeof b, "%03d", i);
      const std::string& l = lines[i - 1];
      EXPECT_EQ(field_of(l, 1), std::to_string(i)) << c.name;
      // Without morphing, each line shows its own frame model and keeps the target. With morphing,
      // the model stays at frame 001 and the frame's own model becomes the target in field 30.
      EXPECT_EQ(field_of(l, 3), c.morph ? stem + "001.3ds" : stem + b + ".3ds") << c.name;
      EXPECT_EQ(field_of(l, 30), c.morph ? stem + b + ".3ds" : "./m/t.3ds") << c.name;
      for (int f : {2, 4, 12, 20, 29, 31}) EXPECT_EQ(field_of(l, f), field_of(first, f)) << c.name << " field " << f;
    }
  }
}

TEST_F(ExplosionFrames, StillScriptKeepsTheSplitModelAndMotionAccumulates) {
  ASSERT_EQ(run(line("./m/box.3ds", "", 0), std::string(STILL) + "frames=1/3"), 3);
  // Nothing moves, so all three frames must equal the split source byte for byte, which also shows
  // that the steps add no rounding drift.
  std::vector<uint8_t> split = explosion_model_bytes(mesh_of(source_3ds(SQUARE, SQUARE_FACES)));
  for (const char* k : {"001", "002", "003"}) {
    std::string got = testenv_read(dir + "m/box" + k + ".3ds");
    EXPECT_EQ(got, std::string(split.begin(), split.end())) << k;
  }
  // Straight up at 1 unit a frame without drag: frame k is k units higher.
  ASSERT_EQ(run(line("./m/box.3ds", "", 0), "velocity=1000/1000\nspin=0/0\ngravity=0/0\nx angle=0/0\n"
                                              "z angle=0/0\nair density=50000/50000\nframes=1/3"), 3);
  // Frame 001 has already moved by one step: its height is 250 + 1000 = 1250, not the starting
  // 250. The density of 50000 switches drag off, so the rise is even.
  for (int k = 1; k <= 3; ++k) {
    std::vector<int32_t> m = mesh_of(testenv_read(dir + "m/box00" + std::to_string(k) + ".3ds"));
    ASSERT_EQ(m.size(), 18u);
    for (int v = 0; v < 6; ++v) EXPECT_EQ(m[v * 3 + 1], 250 + 1000 * k) << "frame " << k;
  }
  // Falling: gravity -100 with no start speed: 0, -100, -300 below the start.
  ASSERT_EQ(run(line("./m/box.3ds", "", 0), "velocity=0/0\nspin=0/0\ngravity=-100/-100\nx angle=0/0\n"
                                              "z angle=0/0\nair density=50000/50000\nframes=1/3"), 3);
  // The speed is 0 in the first step, -100 in the second and -200 in the third, because gravity
  // acts after the move; the drops add up to 0, 100 and 300.
  const int drop[3] = {0, -100, -300};
  for (int k = 1; k <= 3; ++k) {
    std::vector<int32_t> m = mesh_of(testenv_read(dir + "m/box00" + std::to_string(k) + ".3ds"));
    ASSERT_EQ(m.size(), 18u);
    EXPECT_EQ(m[1], 250 + drop[k - 1]) << "frame " << k;
  }
}

TEST_F(ExplosionFrames, MissingModelGivesEmptyFramesAndEmptyVisualWritesNothing) {
  // A source that cannot be read does not stop the run: both frames are written without faces, and
  // the visual still gets its two lines.
  ASSERT_EQ(run(line("./m/none.3ds", "", 0), "frames=1/2"), 2);
  for (const char* k : {"001", "002"}) {
    std::string got = testenv_read(dir + "m/none" + k + ".3ds");
    EXPECT_EQ(got.size(), 56u) << "a model without faces";
  }
  EXPECT_EQ(visual_lines().size(), 2u);
  // A visual without a first line: nothing is written.
  write_file(dir + "e.v3d", "");
  ExplosionScript s = script_of("frames=1/2");
  EXPECT_EQ(explosion_generate(T(dir + "e.v3d"), T(S(explosion_first_line(T(dir + "e.v3d")))), &s), 0);
  EXPECT_EQ(testenv_read(dir + "e.v3d"), "");
  // A folder that cannot be written: no visual rewrite.
  std::string first = line("./nofolder/box.3ds", "", 0);
  // The folder does not exist, so no frame can be saved. The result is 0 and the visual keeps the
  // two lines that run() wrote, the old second one included.
  EXPECT_EQ(run(first, "frames=1/2"), 0);
  EXPECT_EQ(visual_lines().size(), 2u) << "left as it was";
  EXPECT_EQ(visual_lines()[0], first);
}

// The script loop with an editor that answers from a list.
std::vector<int32_t> EDITOR_ANSWERS;
int EDITOR_CALLS;
int32_t scripted_editor(const text*) {
  // Once the list is used up the answer is 0, which leaves the loop, so a test cannot hang on an
  // editor that is asked again.
  if (EDITOR_CALLS >= (int)EDITOR_ANSWERS.size()) return 0;
  return EDITOR_ANSWERS[EDITOR_CALLS++];
}

TEST_F(ExplosionFrames, ScriptLoopSavesLoadsAndLeaves) {
  mkdir((dir + "brains").c_str(), 0755);
  mkdir((dir + "data").c_str(), 0755);
  text_set(ENGINE.data_folder, (dir + "data/").c_str());
  const std::string current = dir + "data/current.exp";
  struct Case { const char* name; std::vector<int32_t> answers; const char* typed; int calls; };
  // An answer of 0 leaves, -1 opens the editor again, 1 saves under a typed name and 2 opens the
  // browser for loading. After a save or a load the editor comes back, hence two calls in those
  // rows.
  const Case cases[] = {
      {"leave at once writes the default working copy", {0}, "", 1},
      {"Ctrl+H edits again", {-1, -1, 0}, "", 3},
      {"save as a new name", {1, 0}, "mine", 2},
      {"save as an existing name is refused", {1, 0}, "kept", 2},
      {"a name cannot leave brains/", {1, 0}, "../up", 2},
      {"load, then cancel in the browser", {2, 0}, "", 2},
  };
  write_file(dir + "brains/kept.exp", "old");
  for (const Case& c : cases) {
    // The working copy is deleted before each case, so the default text found afterwards was
    // written by this run of the loop.
    remove(current.c_str());
    EDITOR_ANSWERS = c.answers;
    EDITOR_CALLS = 0;
    typed_queue_clear();
    tool_input_clear();
    // The name is queued before the loop starts, since control does not come back to the test
    // until the loop ends.
    for (const char* p = c.typed; *p; ++p) typed_queue_push(*p, 0);
    explosion_script_loop(scripted_editor);
    EXPECT_EQ(EDITOR_CALLS, c.calls) << c.name;
    EXPECT_EQ(testenv_read(current), explosion_default_text()) << c.name;
  }
  EXPECT_EQ(testenv_read(dir + "brains/mine.exp"), explosion_default_text());
  EXPECT_EQ(testenv_read(dir + "brains/kept.exp"), "old") << "ABORT is the first answer";
  // The slash of the typed name becomes an underscore, so the file stays in brains/ and nothing
  // appears one folder up.
  EXPECT_TRUE(exists(dir + "brains/.._up.exp"));
  EXPECT_FALSE(exists(dir + "up.exp"));
  // Loading: the chosen script replaces the working copy (rows: kept, mine, ...).
  write_file(dir + "brains/a.exp", "frames=1/2\r\n");
  {
    // These lines repeat the browser's layout to find the row to click. The list is 40 half lines
    // high for 20 rows, so a row is one line high. With a line height of 10, p is 150 and q is
    // 350, and the click falls at y = 162, inside the second row.
    int a = text_width(T("Mm0wW")) / 5, v = line_height() / 2;
    int x0 = (640 - 50 * a) / 2, p = (480 - 46 * v) / 2 + 5 * v, q = p + 40 * v;
    EDITOR_ANSWERS = {2, 0};
    EDITOR_CALLS = 0;
    tool_input_clear();
    click(x0 + 30, p + (q - p) * 1 / 20 + 2);  // second row: a.exp after .._up.exp
    explosion_script_loop(scripted_editor);
  }
  EXPECT_EQ(testenv_read(current), "frames=1/2\r\n");
}

TEST_F(ExplosionFrames, CancelledChooserWritesNothing) {
  mkdir((dir + "data").c_str(), 0755);
  mkdir((dir + "visuals").c_str(), 0755);
  text_set(ENGINE.data_folder, (dir + "data/").c_str());
  const std::string first = line("./m/box.3ds", "", 0) + "\r\n";
  write_file(dir + "visuals/v.v3d", first);
  // SETTINGS is shared by the whole test program, so the pointer is kept and put back once the
  // tool returns.
  text* saved = SETTINGS.paths[10];
  SETTINGS.paths[10] = 0;
  tool_input_clear();
  // Escape has to be waiting before the call, because explosion_tool handles its input before it
  // returns.
  key(27, SC_ESC);
  explosion_tool();
  SETTINGS.paths[10] = saved;
  EXPECT_EQ(testenv_read(dir + "visuals/v.v3d"), first);
  EXPECT_FALSE(exists(dir + "m/box001.3ds"));
  EXPECT_FALSE(exists(dir + "data/current.exp")) << "the script loop never started";
}

// Run mode 8 in the real engine: the first thumbnail is the visual; the
// editor ends with the script used up; the warning is answered CONTINUE.
TEST(ExplosionEngine, RunModeEightExplodesTheChosenVisual) {
  const std::string tree = testenv_fresh_tree();
  std::string model = source_3ds(SQUARE, SQUARE_FACES);
  testenv_write(tree + "3dsfiles/boom.3ds", model);
  // Like the fixture's lines this one has 31 fields, with the model in field 3. The percentage in
  // field 31 is 0, so the new lines name the frame models in field 3.
  const std::string first = "1|0|./3dsfiles/boom.3ds|0|0|0|0|0|0|0|0|1000|0|0|0|0|0|0|0|0|0|0|0|0|255|0|0|0|1|0|0";
  testenv_write(tree + "visuals/aaa.v3d", first + "\r\n");
  // The script is placed as the working copy, which the loop must take up as it finds it: four
  // frames come out, as asked for here, and not the count of the default script.
  testenv_write(tree + "data/current.exp", "frames=1/4\r\nvelocity=300/300\r\n");
  testenv_write(tree + "script.txt", "# first tile\n120 120 1\n120 120 0\n");
  testenv_write(tree + "runmode.ini", tree + "projects/myprj/default.prj\r\n8\r\n0\r\n0\r\n0\r\n");
  int status = testenv_run(tree, testenv_engine(tree), {},
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                            "ZELKO_HEADLESS=1", "ZELKO_TOOL_INPUT=" + tree + "script.txt"}, 60);
  EXPECT_EQ(status, 0);
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(testenv_exists(tree + "3dsfiles/boom00" + std::to_string(k) + ".3ds")) << k;
  EXPECT_FALSE(testenv_exists(tree + "3dsfiles/boom005.3ds"));
  std::string visual = testenv_read(tree + "visuals/aaa.v3d");
  EXPECT_EQ(visual.substr(0, first.size() + 2), first + "\r\n");
  // The last frame's line carries its number, the texture field copied from the first line, and
  // its own model.
  EXPECT_NE(visual.find("\r\n4|0|./3dsfiles/boom004.3ds|"), std::string::npos) << visual;
  EXPECT_EQ(testenv_read(tree + "visuals/default_.v3d").find("boom"), std::string::npos);
  testenv_remove_tree(tree);
}

}  // namespace
