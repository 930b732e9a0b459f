// explosion.cpp -- the explosion generator's work: the script, the mesh split
// into separate triangles, the per-triangle motion and the frame models.
#include "tools/explosion.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/engine.h"
#include "render/model3ds.h"
#include "text/files.h"

// Turns one model into a series of frame models in which the triangles fly apart. A script
// supplies ranges, explosion_piece_start picks a random motion per triangle, and
// explosion_generate alternates explosion_step with explosion_model_write before it rewrites the
// visual. Triangles and pieces are parallel arrays, nine integers to one piece. Angles are in
// 1/512 degree, so TURN is 360 * 512. Several functions return the shared result text, which the
// next such call overwrites, and the script and visual files go through file slot 3.
enum { TURN = 184320, MODEL_LIMIT = 32 << 20 };

// The order must match the EXP_ constants, since one index k selects the name, its minimum and its
// maximum.
const char* const EXPLOSION_NAMES[EXP_NAMES] = {"velocity", "air density", "spin",    "dummy",
                                                "gravity",  "x angle",     "z angle", "frames"};
static const int32_t DEFAULT_MIN[EXP_NAMES] = {500, 480, 3000, 510, 0, -90, -90, 1};
static const int32_t DEFAULT_MAX[EXP_NAMES] = {500, 480, 3000, 510, 0, 90, 90, 30};

void explosion_script_defaults(ExplosionScript* s) {
  memcpy(s->min, DEFAULT_MIN, sizeof s->min);
  memcpy(s->max, DEFAULT_MAX, sizeof s->max);
}

// These lines repeat DEFAULT_MIN and DEFAULT_MAX as text; change both together.
const char* explosion_default_text(void) {
  return "velocity=500/500\r\nair density=480/480\r\nspin=3000/3000\r\ndummy=510/510\r\n"
         "gravity=0/0\r\nx angle=-90/90\r\nz angle=-90/90\r\nframes=1/30\r\n";
}

// Splits at the first '=' and compares the trimmed, lower-case name. "X Angle = -45/45" sets
// min[5] = -45 and max[5] = 45. The bounds are stored as written, even in descending order;
// explosion_pick and explosion_generate sort them when they use them.
int32_t explosion_script_line(const text* line, ExplosionScript* s) {
  int32_t eq = 0;
  while (eq < line->length && line->chars[eq] != '=') ++eq;
  if (eq >= line->length) return 0;
  text* name = text_new();
  text* value = text_new();
  text_copy(name, text_lower(text_trim(text_left(line, eq))));
  text_copy(value, text_drop_left(line, eq + 1));
  int32_t found = 0;
  for (int32_t k = 0; k < EXP_NAMES && !found; ++k) {
    if (strcmp(text_cstr(name), EXPLOSION_NAMES[k]) != 0) continue;
    found = 1;
    s->min[k] = text_to_int(text_trim(field_get(value, 1, '/')));
    // "name=n" without a second bound is the range n..n.
    s->max[k] = field_count(value, '/') >= 2 ? text_to_int(text_trim(field_get(value, 2, '/'))) : s->min[k];
  }
  text_release(value);
  text_release(name);
  return found;
}

int32_t explosion_script_read(const text* path, ExplosionScript* s) {
  // The defaults are set before the file is opened, so s is usable even when the result is 0.
  explosion_script_defaults(s);
  if (!file_open_read(3, path)) return 0;
  int32_t saved = FILES.input_slot;
  file_select_input(3);
  text* line = text_new();
  for (;;) {
    text_copy(line, read_line());
    // The end flag is taken right after the read but tested only after parsing, so a last line
    // without a line end still counts.
    int32_t last = FILES.end_of_file;
    explosion_script_line(line, s);
    if (last) break;
  }
  text_release(line);
  file_close(3);
  // The input slot chosen by the caller is put back, so a read in progress there can go on.
  file_select_input(saved);
  return 1;
}

// ---- mesh --------------------------------------------------------------------

std::vector<int32_t> explosion_mesh_parse(const uint8_t* data, int32_t size) {
  std::vector<float> f;
  std::vector<int32_t> tris;
  if (!model3ds_parse(data, size, &f)) return tris;
  // Nine floats make a triangle; an incomplete one at the end is dropped. The cap keeps 3 * 21845
  // = 65535 vertices, the most a 16-bit count can hold.
  size_t n = f.size() / 9;
  if (n > EXP_MAX_TRIANGLES) n = EXP_MAX_TRIANGLES;
  tris.resize(n * 9);
  for (size_t i = 0; i < n * 9; ++i) {
    double v = lround((double)f[i] * 1000.0);
    if (v > 2e9) v = 2e9;  // absurd coordinates stay inside 32 bits
    if (v < -2e9) v = -2e9;
    tris[i] = (int32_t)v;
  }
  return tris;
}

std::vector<int32_t> explosion_mesh_read(const text* path) {
  std::vector<uint8_t> d = model_file_bytes(model_os_name(text_cstr(path)).c_str(), MODEL_LIMIT);
  return explosion_mesh_parse(d.data(), (int32_t)d.size());
}

// Low byte first, as .3ds files require: 0x4100 is stored as 00 41.
static void put16(std::vector<uint8_t>* b, uint32_t v) {
  b->push_back((uint8_t)(v & 255));
  b->push_back((uint8_t)(v >> 8 & 255));
}
static void put32(std::vector<uint8_t>* b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Overwrites four bytes already in the buffer, for chunk lengths known only once the content is
// written.
static void set32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) (*b)[at + k] = (uint8_t)(v >> (8 * k) & 255);
}
// Writes the bit pattern of a 32-bit float: 1500 becomes 1.5, stored as 00 00 C0 3F.
static void putf(std::vector<uint8_t>* b, int32_t thousandths) {
  float f = (float)(thousandths / 1000.0);
  uint32_t u;
  memcpy(&u, &f, 4);
  put32(b, u);
}

// Header: 4D4D main (0), 0002 version 3 (6), 3D3D editor (16), 4000 object
// "piece" (22), 4100 triangle mesh (34); the vertex list starts at 40.
std::vector<uint8_t> explosion_model_bytes(const std::vector<int32_t>& tris) {
  size_t n = tris.size() / 9;
  if (n > EXP_MAX_TRIANGLES) n = EXP_MAX_TRIANGLES;
  std::vector<uint8_t> b;
  // Lengths written as 0 here and below are placeholders; the set32 calls at the end fill them in.
  put16(&b, 0x4D4D), put32(&b, 0);
  put16(&b, 0x0002), put32(&b, 10), put32(&b, 3);
  put16(&b, 0x3D3D), put32(&b, 0);
  put16(&b, 0x4000), put32(&b, 0);
  for (const char* p = "piece"; *p; ++p) b.push_back((uint8_t)*p);
  b.push_back(0);
  put16(&b, 0x4100), put32(&b, 0);
  static_assert(EXP_MODEL_HEADER == 40, "chunk header size");
  // The length includes the 6-byte chunk header and the 2-byte count, then 12 bytes for each
  // vertex: one triangle gives 8 + 36 = 44.
  put16(&b, 0x4110), put32(&b, (uint32_t)(8 + 36 * n)), put16(&b, (uint32_t)(3 * n));
  for (size_t i = 0; i < n * 3; ++i) {
    const int32_t* v = &tris[i * 3];
    putf(&b, v[0]);  // the file's axes: x, then z, then y (up)
    putf(&b, v[2]);
    putf(&b, v[1]);
  }
  put16(&b, 0x4120), put32(&b, (uint32_t)(8 + 8 * n)), put16(&b, (uint32_t)n);
  for (size_t k = 0; k < n; ++k) {
    // Vertices are not shared between faces, so face k uses the three vertices written for
    // triangle k.
    put16(&b, (uint32_t)(3 * k)), put16(&b, (uint32_t)(3 * k + 1)), put16(&b, (uint32_t)(3 * k + 2));
    put16(&b, 0);
  }
  uint32_t size = (uint32_t)b.size();
  // The open chunks all run to the end of the file, so each length is the total minus the chunk's
  // start. One triangle makes 40 + 44 + 16 = 100 bytes, giving 100, 84, 78 and 66.
  set32(&b, 2, size);
  set32(&b, 18, size - 16);
  set32(&b, 24, size - 22);
  set32(&b, 36, size - 34);
  return b;
}

int32_t explosion_model_write(const text* path, const std::vector<int32_t>& tris) {
  std::vector<uint8_t> b = explosion_model_bytes(tris);
  char os[1024];
  file_os_name(path, os, (int32_t)sizeof os);
  FILE* f = fopen(os, "wb");
  if (!f) return 0;
  int32_t ok = fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose comes first so that the file is closed even after a short write; it can also report
  // data that failed to reach the disk.
  return fclose(f) == 0 && ok;
}

// ---- motion --------------------------------------------------------------------

int32_t explosion_pick(int32_t a, int32_t b) { return a <= b ? random_between(a, b) : random_between(b, a); }

// The remainder keeps the sign of a, so negative angles are moved up one turn: -90 degrees is
// -46080 and becomes 138240.
static int32_t normalise(int64_t a) {
  int64_t r = a % TURN;
  return (int32_t)(r < 0 ? r + TURN : r);
}

void explosion_rotate(int32_t* v, int32_t axis, int32_t a, int32_t skip) {
  int32_t n = normalise(a);
  if (n <= skip || !TABLES.sine_big) return;
  // One table step is 64 units, an eighth of a degree, and 720 steps further on is the cosine. The
  // angle is cut to whole steps: a spin of 3000 uses entry 46, or 5.75 degrees.
  int32_t i = n / 64;
  int64_t s = TABLES.sine_big[i], c = TABLES.sine_big[i + 720];
  int32_t p = axis == 0 ? 1 : 0;  // the two coordinates that turn
  int32_t q = axis == 2 ? 1 : 2;
  // Both old coordinates are saved first, since the second result needs the value that the first
  // one overwrites. The shift by 15 removes the table's scale.
  int64_t x = v[p], y = v[q];
  v[p] = (int32_t)((c * x - s * y) >> 15);
  v[q] = (int32_t)((s * x + c * y) >> 15);
}

ExplosionPiece explosion_piece_start(const ExplosionScript* s) {
  ExplosionPiece piece;
  memset(&piece, 0, sizeof piece);
  // The order of the picks is part of the result: changing it can give other explosions from the
  // same random state.
  int32_t speed = explosion_pick(s->min[EXP_VELOCITY], s->max[EXP_VELOCITY]);
  int32_t z_angle = explosion_pick(s->min[EXP_Z_ANGLE], s->max[EXP_Z_ANGLE]);
  int32_t x_angle = explosion_pick(s->min[EXP_X_ANGLE], s->max[EXP_X_ANGLE]);
  int32_t d[3] = {0, speed, 0};  // upwards, tilted about z and then about x
  // A speed of 500 with a z angle of 90 turns (0, 500, 0) into about (-500, 0, 0). The x tilt that
  // follows turns only y and z.
  explosion_rotate(d, 2, (int32_t)((int64_t)z_angle * 512 % TURN), 63);
  explosion_rotate(d, 0, (int32_t)((int64_t)x_angle * 512 % TURN), 63);
  memcpy(piece.velocity, d, sizeof d);
  for (int32_t k = 0; k < 3; ++k) piece.spin[k] = explosion_pick(s->min[EXP_SPIN], s->max[EXP_SPIN]);
  piece.drag = EXP_DRAG_BASE - explosion_pick(s->min[EXP_AIR_DENSITY], s->max[EXP_AIR_DENSITY]);
  piece.gravity = explosion_pick(s->min[EXP_GRAVITY], s->max[EXP_GRAVITY]);
  return piece;
}

// The loss grows with the square of the speed: with d = 49520, v = 500 loses 250000 / 49520 = 5
// and becomes 495. Integer division makes the loss 0 below a speed of 223, so slow pieces keep
// drifting.
int32_t explosion_drag(int32_t v, int32_t d) {
  if (d == 0 || v == 0) return v;
  int64_t dd = d < 0 ? -(int64_t)d : d;
  int64_t loss = (int64_t)v * v / dd;
  if (loss > (v < 0 ? -(int64_t)v : v)) return 0;  // slowed down to rest, never turned round
  return (int32_t)(v < 0 ? v + loss : v - loss);
}

void explosion_step(std::vector<int32_t>* tris, std::vector<ExplosionPiece>* pieces) {
  size_t n = tris->size() / 9;
  if (pieces->size() < n) n = pieces->size();
  for (size_t t = 0; t < n; ++t) {
    int32_t* tri = &(*tris)[t * 9];
    ExplosionPiece* p = &(*pieces)[t];
    int32_t c[3];
    // The centre is taken before any vertex moves, so the three vertices turn about the same
    // point.
    for (int32_t k = 0; k < 3; ++k)
      c[k] = (int32_t)(((int64_t)tri[k] + tri[3 + k] + tri[6 + k]) / 3);
    for (int32_t v = 0; v < 3; ++v) {
      int32_t* w = tri + 3 * v;
      int32_t r[3] = {w[0] - c[0], w[1] - c[1], w[2] - c[2]};
      // Turns about different axes do not commute, so the order x, z, y shapes the tumbling.
      explosion_rotate(r, 0, p->spin[0], 64);
      explosion_rotate(r, 2, p->spin[2], 64);
      explosion_rotate(r, 1, p->spin[1], 64);
      for (int32_t k = 0; k < 3; ++k) w[k] = r[k] + c[k] + p->velocity[k];
    }
    // Velocity changes only after the vertices have moved, so the first frame uses the full
    // starting speed. With y up, a negative gravity pulls the pieces down.
    for (int32_t k = 0; k < 3; ++k) p->velocity[k] = explosion_drag(p->velocity[k], p->drag);
    p->velocity[1] += p->gravity;
  }
}

// ---- frames and the visual --------------------------------------------------------

text* explosion_frame_name(const text* source, int32_t k) {
  text* name = text_new();
  // Frame 7 of "ship.3ds" is "ship007.3ds"; the four characters dropped are assumed to be the
  // extension.
  text_copy(name, text_drop_right(source, 4));
  text_append(name, text_zero_pad(k, 3));
  text_append_c(name, ".3ds");
  text_copy(text_result(), name);
  text_release(name);
  return text_result();
}

text* explosion_first_line(const text* visual) {
  text* line = text_new();
  if (file_open_read(3, visual)) {
    int32_t saved = FILES.input_slot;
    file_select_input(3);
    text_copy(line, read_line());
    file_close(3);
    file_select_input(saved);
  }
  text_copy(text_result(), line);
  text_release(line);
  return text_result();
}

// A model named in a visual: '\' -> '/'; "./" is the engine's folder.
static text* model_path(const text* name) {
  text* p = text_new();
  text_copy(p, name);
  // Slashes are converted first so that ".\" is recognised as "./" too. ".\models\ship.3ds"
  // becomes the working folder followed by "models/ship.3ds".
  for (int32_t i = 0; i < p->length; ++i)
    if (p->chars[i] == '\\') p->chars[i] = '/';
  if (p->length >= 2 && p->chars[0] == '.' && p->chars[1] == '/') {
    text_copy(p, text_drop_left(p, 2));
    text* full = text_new();
    text_copy(full, ENGINE.working_folder);
    text_append(full, p);
    text_copy(p, full);
    text_release(full);
  }
  text_copy(text_result(), p);
  text_release(p);
  return text_result();
}

// first_line must be a text of the caller's own: passing the result of explosion_first_line
// directly would let model_path and explosion_frame_name overwrite it.
int32_t explosion_generate(const text* visual, const text* first_line, const ExplosionScript* s) {
  if (first_line->length == 0) return 0;
  int32_t first = s->min[EXP_FRAMES], last = s->max[EXP_FRAMES];
  if (first > last) {
    int32_t t = first;
    first = last, last = t;
  }
  // Only the size of the range matters: 5/20 gives 16 frames, and their models are numbered 1 to
  // 16.
  int32_t frames = last - first + 1;
  if (frames > EXP_MAX_FRAMES) frames = EXP_MAX_FRAMES;
  text* source = text_new();
  text* name = text_new();
  text_copy(source, field_get(first_line, 3, '|'));
  std::vector<int32_t> tris = explosion_mesh_read(model_path(source));
  std::vector<ExplosionPiece> pieces(tris.size() / 9);
  for (ExplosionPiece& p : pieces) p = explosion_piece_start(s);
  int32_t written = 0;
  for (int32_t k = 1; k <= frames; ++k) {
    // The step precedes the write, so the model of frame 1 already shows the first movement.
    explosion_step(&tris, &pieces);
    text_copy(name, explosion_frame_name(source, k));
    if (!explosion_model_write(model_path(name), tris)) break;
    written = k;
  }
  // The visual is rewritten only when every frame model was written; after a failed write it stays
  // as it was.
  if (written == frames) {
    // The visual: its first line, then one line per further frame.
    int32_t morph = text_to_int(field_get(first_line, 31, '|')) != 0;
    text* line = text_new();
    if (file_open_write(3, visual)) {
      int32_t saved = FILES.output_slot;
      file_select_output(3);
      // The first line goes back unchanged and still names the source model; the frame models
      // appear from the second line on.
      file_write_bytes(first_line->chars, first_line->length);
      file_write_bytes("\r\n", 2);
      for (int32_t i = 2; i <= frames; ++i) {
        // Each further line starts as a copy of the first, so fields not set here carry over.
        text_copy(line, field_set(first_line, 1, text_from_int(i), '|'));
        text_copy(name, explosion_frame_name(source, i));
        // A nonzero field 31 selects the other layout: field 30 takes the model of frame i while
        // field 3 stays on that of frame 1. Otherwise field 3 itself takes the model of frame i.
        if (!morph) {
          text_copy(line, field_set(line, 3, name, '|'));
        } else {
          text_copy(line, field_set(line, 30, name, '|'));
          text_copy(line, field_set(line, 3, explosion_frame_name(source, 1), '|'));
        }
        file_write_bytes(line->chars, line->length);
        file_write_bytes("\r\n", 2);
      }
      file_close(3);
      file_select_output(saved);
    } else {
      // Makes the result 0 if the visual cannot be opened, although the frame models remain on
      // disk.
      written = 0;
    }
    text_release(line);
  }
  text_release(name);
  text_release(source);
  return written == frames ? frames : 0;
}
