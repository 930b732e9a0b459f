// scene.h -- the engine's own small scene layer over OpenGL: frames with
// parents and transforms, meshes built from faces, textures, lights, decals,
// viewports, and the three ordered scene roots of a run.
//
// Coordinates are left-handed with y up and z forward, as the aspect files
// and the slots use them. A frame maps its local point p to its parent as
//   parent = position + p.x * axis_x * scale_x + p.y * axis_y * scale_y + p.z * axis_z * scale_z
// Frames are indices into SCENE.frames; -1 is "none". Everything here lives
// from the scene build to the tear-down; nothing is created per frame.
#pragma once
#include <stdint.h>
#include <vector>
#include <string>

enum {
  SCENE_ROOT_BACKGROUND = 0,   // front to back, never fogged: the hoods
  SCENE_ROOT_SOLID = 1,        // front to back, fog: opaque visuals, lights, cameras
  SCENE_ROOT_TRANSLUCENT = 2,  // back to front, fog: translucent visuals, flats
  SCENE_ROOTS = 3,
  SCENE_INSTANCES = 4096,
  SCENE_TEXTURE_CACHE = 4096,
};

// Mesh quality (the part's field 5 after test-mode rules).
enum { MESH_WIREFRAME = 0, MESH_UNLIT_FLAT = 1, MESH_FLAT = 2, MESH_GOURAUD = 3 };
// Light types (field 37 item 1).
enum { LIGHT_AMBIENT = 0, LIGHT_POINT = 1, LIGHT_SPOT = 2, LIGHT_DIRECTIONAL = 3, LIGHT_PARALLEL_POINT = 4 };
// Wrap types for texture coordinates.
enum { WRAP_FLAT = 0, WRAP_CYLINDER = 1, WRAP_SPHERE = 2, WRAP_CHROME = 3 };

struct SceneMesh {
  std::vector<float> position;   // 3 per vertex, 3 vertices per triangle
  std::vector<float> normal;     // 3 per vertex
  std::vector<float> uv;         // 2 per vertex
  std::vector<uint32_t> colour;  // 0xAARRGGBB per vertex
  int32_t quality;               // MESH_*
  int32_t texture;               // index into SCENE.textures, -1 none
  int32_t chrome;                // 1: texture coordinates from the view (sphere map)
  float specular_power;          // 0 = no highlights
  int32_t translucent;           // 1 when any colour has alpha < 255
  int32_t has_colour;            // 1: a mesh colour replaces the vertex colours
  uint32_t mesh_colour;          // 0xAARRGGBB when has_colour
};

struct SceneFrame {
  int32_t used;
  int32_t parent;                // -1 for a root
  int32_t root;                  // SCENE_ROOT_* of the tree it hangs in
  float axis[3][3];              // x, y, z axes in parent coordinates
  float scale[3];
  float position[3];
  int32_t enabled;               // rendering and picking on
  std::vector<int32_t> meshes;   // meshes drawn with this frame
  int32_t decal;                 // index into SCENE.decals, -1 none
  int32_t colour_mode;           // 0 mesh colours, 1 the frame colour replaces them
  uint32_t colour;               // 0xAARRGGBB frame colour
  int32_t instance;              // visual instance it shows, -1 none
  int32_t animation;             // index into SCENE.animations (an X-visual's instance frame), -1 none
};

struct SceneTexture {
  uint32_t gl;                   // GL texture name
  int32_t width, height;
  int32_t filtering;             // 1 linear
  std::string name;              // cache key
  int32_t blend;                 // 1 when some texel is partly see-through: its meshes blend
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows from the top (kept for re-upload)
};

struct SceneDecal {
  int32_t texture;
  float width, height;           // scene units
};

struct SceneLight {
  int32_t frame;
  int32_t type;
  float colour[3];
  float linear;                  // linear attenuation, constant and quadratic 0
  float penumbra, umbra, range;
};

// X-visual animation: the keys of one animated frame. A key holds position
// (x, y, z), rotation (quaternion w, x, y, z) or scale (x, y, z) at a time in
// the file's key units. The frame's transform comes from the keys at the
// animation's time; each drawn frame then moves the time on by the element's
// animation speed (slot word 36, thousandths of a key unit).
struct SceneKey {
  float time;
  float v[4];
};

struct SceneChannel {
  int32_t frame;                 // the animated scene frame
  float first, last;             // times of the set's first and last keys
  int32_t closed;                // 1: the time wraps over first..last; 0: held at the ends
  std::vector<SceneKey> position, rotation, scale;
};

struct SceneAnimation {
  double time;                   // current time in key units (double: long runs stay exact)
  std::vector<SceneChannel> channels;
};

struct SceneViewport {
  int32_t frame;                 // camera frame
  int32_t x, y, width, height;   // screen rectangle
  float field, front, back;      // half-size of the view at the front distance
};

struct SceneState {
  int32_t built;                            // 1 between build and tear-down
  int32_t roots[SCENE_ROOTS];
  uint32_t background_colour;               // 0xAARRGGBB of the three roots
  int32_t fog_on;                           // quality bit 4
  float fog_start, fog_end;                 // scene units
  std::vector<SceneFrame> frames;
  std::vector<SceneMesh> meshes;
  std::vector<SceneTexture> textures;
  std::vector<SceneDecal> decals;
  std::vector<SceneLight> lights;
  std::vector<SceneViewport> viewports;
  std::vector<SceneAnimation> animations;   // SceneFrame.animation indexes these
  int32_t instance_frame[SCENE_INSTANCES];   // per visual instance, -1 none
  int32_t instance_viewport[SCENE_INSTANCES];
  int32_t instance_light[SCENE_INSTANCES];
  int32_t hood_frames[2];                    // -1 without a 3D background
  int32_t background_drawn;                  // 1 when the hoods exist and draw
  int32_t marker_frames[3];
  int32_t track_frames[50];
  uint32_t frames_drawn;                     // frames rendered so far
};
extern SceneState SCENE;

// ---- scene_graph.cpp: frames, meshes, transforms -----------------------------
void scene_reset(void);                        // drops every object (GL too)
int32_t scene_frame_new(int32_t parent);       // child of parent (-1: a root)
void scene_frame_orient(int32_t f, const float direction[3], const float up[3]);
void scene_frame_position(int32_t f, float x, float y, float z);
void scene_frame_scale(int32_t f, float x, float y, float z);
// World transform of a frame: out[3][4], column 3 the position.
void scene_frame_world(int32_t f, float out[3][4]);
int32_t scene_frame_visible(int32_t f);        // enabled along its parents
int32_t scene_mesh_new(void);
// Appends one triangle (three positions, colour 0xAARRGGBB).
void scene_mesh_triangle(int32_t m, const float* a, const float* b, const float* c, uint32_t colour);
// Normals by face, smoothed over faces meeting within crease radians.
void scene_mesh_normals(int32_t m, float crease);
// Texture coordinates of triangles first..last-1 by a wrap.
void scene_mesh_wrap(int32_t m, int32_t first, int32_t last, int32_t type, const float origin[3],
                     const float direction[3], const float up[3], float ou, float ov, float su, float sv);
void scene_mesh_box(int32_t m, float minimum[3], float maximum[3]);
int32_t scene_mesh_triangles(int32_t m);

// ---- xanim.cpp: X-visual animation ---------------------------------------------
// Sets every animated frame from the keys at the animation's current time.
void scene_animation_pose(int32_t a);
// One drawn frame: the pose at the current time, then the time moves on by
// amount (key units; negative runs backwards).
void scene_animation_step(int32_t a, double amount);
// The time of a closed channel wrapped into first..last, of an open one held there.
float scene_animation_local_time(const SceneChannel& c, double time);

// ---- texture.cpp: pictures, cache -------------------------------------------
// Decodes a .bmp or .ppm file into 0xAARRGGBB pixels; 0 when unusable.
int32_t texture_decode_file(const char* path, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);
// Texture of a file through the cache; the error bitmap when it fails to
// load. transparent = 1 makes black texels transparent. -1 only when even
// the error bitmap is unusable.
int32_t texture_load(const char* path, int32_t transparent);
// A texture from pixels (not cached).
int32_t texture_from_pixels(const uint32_t* pixels, int32_t width, int32_t height, const char* name);
// A texture named in an .x file (name as written, found in the file's folder)
// through the name cache of .x textures. When a picture of the same name
// with the extension ".pcx" lies in that folder and has exactly the
// texture's width and height, both powers of two, its pixel values become
// the texels' alpha. The error bitmap stands in for a picture that fails.
int32_t texture_load_named(const char* folder, const char* name);
void texture_cache_clear(void);
int32_t texture_cache_count(void);

// ---- scene_render.cpp: drawing --------------------------------------------
// Renders one root into a viewport of the 3D frame (GL state set here).
void scene_render_root(int32_t viewport, int32_t root);
// ---- scene_buffers.cpp: meshes as indexed vertex buffers on the GL side ----
// Draws mesh `mesh` from its buffers (made on first use, and again when its
// arrays changed); texture coordinates and vertex colours only when asked.
void scene_buffers_draw(int32_t mesh, int32_t with_uv, int32_t with_colour);
// Drops every mesh's buffers (deleting them while the context is alive).
void scene_buffers_forget(int32_t gl_alive);
// Clears the depth of a viewport's rectangle.
void scene_viewport_clear_depth(int32_t viewport);
// Reads the 3D frame's rectangle back into the 16-bit back buffer.
void scene_read_back(int32_t x, int32_t y, int32_t width, int32_t height);
// Projection of a world point through a viewport: screen x, y, depth and w.
int32_t scene_viewport_project(int32_t viewport, const float world[3], float out[4]);
