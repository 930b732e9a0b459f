// scene_ops.cpp -- run-time colour, fog, background and light changes on the
// built scene (the brains' aspect, fog and light built-ins call these).
#include "render/scene_ops.h"
#include "render/scene.h"

// Recoloured copies: the frame made for an instance and its meshes, so that a
// copy left over from an earlier scene is never taken for one of this scene.
struct RecolourCopy {
  int32_t frame;        // copy frame, -1 none
  int32_t first_mesh;   // index of its first copied mesh
  int32_t mesh_count;   // number of copied meshes
};
static RecolourCopy copies[SCENE_INSTANCES];
static int32_t copies_ready;  // 0 until the table is set to "none"

static int32_t frame_valid(int32_t f) {
  return f >= 0 && f < (int32_t)SCENE.frames.size() && SCENE.frames[f].used;
}

int32_t scene_instance_frame(int32_t instance) {
  if (!SCENE.built || instance < 0 || instance >= SCENE_INSTANCES) return -1;
  int32_t f = SCENE.instance_frame[instance];
  return frame_valid(f) ? f : -1;
}

int32_t scene_instance_colour(int32_t instance, int32_t mode, uint32_t colour) {
  int32_t f = scene_instance_frame(instance);
  if (f < 0) return 0;
  SCENE.frames[f].colour_mode = mode ? 1 : 0;
  if (mode) SCENE.frames[f].colour = colour;
  return 1;
}

int32_t scene_instance_recoloured(int32_t instance) {
  if (!copies_ready || instance < 0 || instance >= SCENE_INSTANCES) return 0;
  const RecolourCopy& c = copies[instance];
  int32_t f = scene_instance_frame(instance);
  if (f < 0 || c.frame != f || SCENE.frames[f].root != SCENE_ROOT_TRANSLUCENT) return 0;
  const std::vector<int32_t>& m = SCENE.frames[f].meshes;
  if ((int32_t)m.size() != c.mesh_count) return 0;
  for (int32_t k = 0; k < c.mesh_count; k++)
    if (m[k] != c.first_mesh + k || m[k] >= (int32_t)SCENE.meshes.size()) return 0;
  return 1;
}

int32_t scene_instance_recolour(int32_t instance, uint32_t colour) {
  int32_t f = scene_instance_frame(instance);
  if (f < 0) return 0;
  if (!copies_ready) {
    for (RecolourCopy& c : copies) c.frame = -1;
    copies_ready = 1;
  }
  if (!scene_instance_recoloured(instance)) {
    // The copy holds the instance's meshes; the old frame leaves rendering
    // and picking for good.
    int32_t root = SCENE.roots[SCENE_ROOT_TRANSLUCENT];
    if (!frame_valid(root)) return 0;
    std::vector<int32_t> source = SCENE.frames[f].meshes;
    int32_t first = (int32_t)SCENE.meshes.size();
    for (int32_t mi : source) {
      SceneMesh m = SCENE.meshes[mi];
      SCENE.meshes.push_back(m);
    }
    int32_t copy = scene_frame_new(root);
    SceneFrame& old = SCENE.frames[f];
    SceneFrame& fr = SCENE.frames[copy];
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) fr.axis[i][j] = old.axis[i][j];
      fr.scale[i] = old.scale[i];
      fr.position[i] = old.position[i];
    }
    fr.enabled = old.enabled;
    fr.instance = instance;
    for (int32_t k = 0; k < (int32_t)source.size(); k++) fr.meshes.push_back(first + k);
    old.enabled = 0;
    old.used = 0;
    old.meshes.clear();
    old.instance = -1;
    SCENE.instance_frame[instance] = copy;
    copies[instance] = {copy, first, (int32_t)source.size()};
    f = copy;
  }
  for (int32_t mi : SCENE.frames[f].meshes) {
    SceneMesh& m = SCENE.meshes[mi];
    m.has_colour = 1;
    m.mesh_colour = colour;
    m.translucent = (colour >> 24) < 255;
  }
  return 1;
}

// 1 when frame f lies in the tree under frame top (top itself included).
static int32_t frame_under(int32_t f, int32_t top) {
  for (int32_t guard = 0; f >= 0 && guard < 64; guard++) {
    if (f == top) return 1;
    f = SCENE.frames[f].parent;
  }
  return 0;
}

int32_t scene_hoods_colour(uint32_t colour) {
  if (!SCENE.built || !SCENE.background_drawn) return 0;
  int32_t done = 0;
  for (int32_t k = 0; k < 2; k++) {
    int32_t top = SCENE.hood_frames[k];
    if (!frame_valid(top)) continue;
    for (int32_t f = 0; f < (int32_t)SCENE.frames.size(); f++) {
      if (!SCENE.frames[f].used || !frame_under(f, top)) continue;
      for (int32_t mi : SCENE.frames[f].meshes) {
        if (mi < 0 || mi >= (int32_t)SCENE.meshes.size()) continue;
        SCENE.meshes[mi].has_colour = 1;
        SCENE.meshes[mi].mesh_colour = colour;
        done = 1;
      }
    }
  }
  return done;
}

void scene_fog_distances(float start, float end) {
  SCENE.fog_start = start;
  SCENE.fog_end = end;
}

void scene_background_set(uint32_t colour) { SCENE.background_colour = 0xFF000000u | colour; }

int32_t scene_instance_light(int32_t instance) {
  if (!SCENE.built || instance < 0 || instance >= SCENE_INSTANCES) return -1;
  int32_t l = SCENE.instance_light[instance];
  return l >= 0 && l < (int32_t)SCENE.lights.size() ? l : -1;
}

void scene_light_colour_set(int32_t light, float r, float g, float b) {
  if (light < 0 || light >= (int32_t)SCENE.lights.size()) return;
  SCENE.lights[light].colour[0] = r;
  SCENE.lights[light].colour[1] = g;
  SCENE.lights[light].colour[2] = b;
}

void scene_light_linear_set(int32_t light, float linear) {
  if (light < 0 || light >= (int32_t)SCENE.lights.size()) return;
  SCENE.lights[light].linear = linear;
}
