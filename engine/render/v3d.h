// v3d.h -- the visual file (.v3d): one line per part of an animation frame,
// 31 fields separated by '|':
//   1 frame number          2 texture picture       3 source model (.3ds)
//   4 texture mode 0-5      5 quality 0-3           6 material 0 dull, 1 metal
//   7 flip faces            8, 9 unused             10 translucent
//   11 texture transparency 12 texture scale        13-24 offsets x, y of the six views
//   25-27 colour r, g, b    28 unused               29 wrap direction 1-6
//   30 target model         31 morphing percentage
// Reading stops at the first empty line. Part p of frame f is the p-th line
// whose field 1 is f.
//
// Face record (64 bytes, 16 words), one per triangle of a part's source model:
//   w0 flags (2: plain coloured face)  w1 texture (0)  w2 reserved  w3 0
//   w4-6, w7-9, w10-12, w13-15 four vertices x, z, y in thousandths (the
//   fourth repeats the third); after the build each vertex's first word holds
//   the address of its entry in the instance's vertex work area.
// Instance words of a visual ("d3v."): w1 face count, w2 first face record,
// w3 element, w4 frame, w5 256, w6 distinct vertex count, w7 distinct vertex
// list (count x 3 words), w8 work area (count x 3 words); w9 bit 0 cleared.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

struct V3dPart {
  int32_t fields[32];            // numeric value of fields 1..31 (index = field)
  std::string texture;           // field 2
  std::string source, target;    // fields 3, 30
  std::vector<float> source_tris, target_tris;  // 9 floats per triangle
};

// The default part line (frame number in front).
extern const char* const V3D_DEFAULT_PART;
// The visual file's lines ('\' -> '/'), stopping at the first empty line. A
// missing file gives the lines of "visuals/default_.v3d" (or the default part).
std::vector<std::string> v3d_lines(const char* path);
// Field n (1-based) of a part line; "" past the last field.
std::string v3d_field(const std::string& line, int32_t n);
// Highest frame number of the file (at least 1).
int32_t v3d_frame_count(const std::vector<std::string>& lines);
// Parts of frame f.
int32_t v3d_part_count(const std::vector<std::string>& lines, int32_t f);
// Reads part p (from 1) of frame f with its models; 0 when there is none.
// with_models = 0 leaves the triangle lists empty.
int32_t v3d_read_part(const std::vector<std::string>& lines, int32_t f, int32_t p, V3dPart* out, int32_t with_models);
// Face records of frame f of a visual into instance entry `instance`
// (words above), with the distinct vertex list. Memory lives until
// v3d_release_all.
void v3d_face_records(const std::vector<std::string>& lines, int32_t instance, int32_t element, int32_t f);
void v3d_release_all(void);
// The view (1-6) of a triangle for six-view texturing, from its vertices in
// whole thousandths.
int32_t v3d_triangle_view(const float* tri);
