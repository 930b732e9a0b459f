// scene_render.cpp -- drawing the scene roots into viewports of the 3D frame
// with fixed-function OpenGL, and the read-back into the 16-bit back buffer.
#include "render/scene.h"
#include "render/display.h"
#include "platform/surface.h"
#include <epoxy/gl.h>
#include <algorithm>
#include <math.h>
#include <string.h>

// Draws one scene root into one viewport with fixed-function OpenGL and copies finished pixels to
// the 16-bit back buffer. A root pass gathers the visible frames, sorts them by view depth, then
// for each one loads the view matrix, sets the lights, loads the object's matrix and draws its
// meshes and decal. Two records of what GL was last given, one for lights and one for mesh state,
// save repeated calls; both are forgotten when a pass starts. The point projection repeats the
// same view and frustum arithmetic on the CPU.
enum { RENDER_GL_LIGHTS = 8 };

// Column-major 4 x 4 for GL from a 3 x 4 world matrix, with z negated at the
// end so the left-handed view becomes GL's eye space (the picture is the same).
static void render_gl_matrix(const float m[3][4], float out[16], int32_t flip_z) {
  // Element (r, c) goes to c * 4 + r, so the translation fills out[12] to out[14]. With flip_z a
  // view depth of 5 becomes -5, because GL eye space looks along negative z.
  for (int c = 0; c < 4; c++) {
    for (int r = 0; r < 3; r++) out[c * 4 + r] = m[r][c] * ((flip_z && r == 2) ? -1.f : 1.f);
    out[c * 4 + 3] = c == 3 ? 1.f : 0.f;
  }
}

// View matrix: the inverse of the camera frame's world matrix (axes are
// orthonormal, so rotation transposed), times the camera's own scale removed.
static void render_view(int32_t camera, float v[3][4]) {
  float w[3][4];
  scene_frame_world(camera, w);
  for (int c = 0; c < 3; c++) {
    float l = sqrtf(w[0][c] * w[0][c] + w[1][c] * w[1][c] + w[2][c] * w[2][c]);
    // A column of zero length stays as it is instead of being divided by zero.
    if (l > 1e-12f)
      for (int r = 0; r < 3; r++) w[r][c] /= l;
  }
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) v[r][c] = w[c][r];
    // The translation is minus the camera position measured along each camera axis. With unaligned
    // rotation left out, a camera at z 10 gives v[2][3] = -10, and a point at z 15 gets view depth
    // 5.
    v[r][3] = -(w[0][r] * w[0][3] + w[1][r] * w[1][3] + w[2][r] * w[2][3]);
  }
}

// Both inputs have an implied last row 0 0 0 1, so only column 3 picks up a's translation. The
// result is written while the inputs are still being read, so out must not be a or b.
static void mat_mul(const float a[3][4], const float b[3][4], float out[3][4]) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++)
      out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + (j == 3 ? a[i][3] : 0);
}

static void render_half_extent(const SceneViewport& vp, float* fx, float* fy) {
  // The field is the half-size of the view at the front distance, across the
  // viewport's larger side; pixels are square.
  float w = (float)(vp.width > 0 ? vp.width : 1), h = (float)(vp.height > 0 ? vp.height : 1);
  // A 640 x 480 viewport with field 0.5 gets fx 0.5 and fy 0.375.
  if (w >= h) { *fx = vp.field; *fy = vp.field * h / w; }
  else { *fy = vp.field; *fx = vp.field * w / h; }
}

static void render_projection(const SceneViewport& vp) {
  float fx, fy;
  render_half_extent(vp, &fx, &fy);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // glFrustum rejects a near distance of zero or less and a far distance equal to the near one.
  // Front is therefore kept positive, and a back distance at, below or barely beyond it becomes
  // twice the front.
  float front = vp.front > 1e-6f ? vp.front : 1e-6f;
  float back = vp.back > front * 1.001f ? vp.back : front * 2;
  glFrustum(-fx, fx, -fy, fy, front, back);
  glMatrixMode(GL_MODELVIEW);
}

// Returns 0 for an unknown viewport and 1 otherwise, also for points outside the view. out[0] and
// out[1] are the screen position with y counted downwards, out[2] the depth used for the division
// and out[3] the unchanged depth, whose negative sign marks a point behind the camera.
int32_t scene_viewport_project(int32_t vi, const float world[3], float out[4]) {
  if (vi < 0 || vi >= (int32_t)SCENE.viewports.size()) return 0;
  const SceneViewport& vp = SCENE.viewports[vi];
  float v[3][4];
  render_view(vp.frame, v);
  float e[3];
  for (int r = 0; r < 3; r++) e[r] = v[r][0] * world[0] + v[r][1] * world[1] + v[r][2] * world[2] + v[r][3];
  float fx, fy;
  render_half_extent(vp, &fx, &fy);
  float front = vp.front > 1e-6f ? vp.front : 1e-6f;
  float z = e[2];
  float sx = e[0] * front / fx, sy = e[1] * front / fy;  // -z .. z across the view
  out[3] = z;
  // A point in the camera's own plane gets a tiny positive depth so the divisions below stay
  // finite.
  if (fabsf(z) < 1e-12f) z = 1e-12f;
  // sx / z runs from -1 at the left side to 1 at the right: with vp.x 0 and width 640, a value of
  // 0.5 lands on 320 + 160 = 480.
  out[0] = vp.x + vp.width * 0.5f + sx / z * vp.width * 0.5f;
  out[1] = vp.y + vp.height * 0.5f - sy / z * vp.height * 0.5f;
  out[2] = z;
  return 1;
}

void scene_viewport_clear_depth(int32_t vi) {
  if (!DISPLAY.started || vi < 0 || vi >= (int32_t)SCENE.viewports.size()) return;
  const SceneViewport& vp = SCENE.viewports[vi];
  glBindFramebuffer(GL_FRAMEBUFFER, DISPLAY.render_fbo);
  glEnable(GL_SCISSOR_TEST);
  // Viewport y counts from the top, GL's from the bottom, hence the subtraction. The scissor is
  // needed because glClear ignores the GL viewport and would clear the depth of the other
  // viewports too.
  glScissor(vp.x, SURFACE_HEIGHT - vp.y - vp.height, vp.width, vp.height);
  // glClear leaves depth untouched while depth writes are masked, so the mask is opened first.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
}

static void render_colour4(uint32_t c, float out[4]) {
  out[0] = ((c >> 16) & 255) / 255.f; out[1] = ((c >> 8) & 255) / 255.f;
  out[2] = (c & 255) / 255.f; out[3] = (c >> 24) / 255.f;
}

// What one GL light was last given in this root pass: a light is set again
// only when an object needs it different (the view matrix stays loaded for
// the whole pass, so positions given once keep their meaning).
struct LightSetting {
  int32_t on;
  float colour[4], position[4], linear, spot[3], cutoff, exponent;
};
static LightSetting applied[RENDER_GL_LIGHTS];
static float applied_ambient[4];
static int32_t applied_valid;  // 0: nothing known, everything is set

static void light_apply(int32_t i, const LightSetting& w) {
  // The records are compared as raw bytes, so a caller must zero the whole record before filling
  // it; a field left unset would make equal lights look different.
  if (applied_valid && memcmp(&applied[i], &w, sizeof w) == 0) return;
  GLenum g = GL_LIGHT0 + i;
  if (!w.on) {
    glDisable(g);
  } else {
    glEnable(g);
    float black[4] = {0, 0, 0, 1};
    glLightfv(g, GL_DIFFUSE, w.colour);
    glLightfv(g, GL_SPECULAR, w.colour);
    glLightfv(g, GL_AMBIENT, black);
    glLightfv(g, GL_POSITION, w.position);
    // A light with a place fades as 1 / (linear * distance) alone: with linear 0.1, a vertex 20
    // away gets half the light. Position w = 0 marks a direction, which has no distance to fade
    // over.
    glLightf(g, GL_CONSTANT_ATTENUATION, w.position[3] == 0 ? 1 : 0);
    glLightf(g, GL_LINEAR_ATTENUATION, w.linear);
    glLightf(g, GL_QUADRATIC_ATTENUATION, 0);
    if (w.cutoff < 180) glLightfv(g, GL_SPOT_DIRECTION, w.spot);
    glLightf(g, GL_SPOT_CUTOFF, w.cutoff);
    if (w.cutoff < 180) glLightf(g, GL_SPOT_EXPONENT, w.exponent);
  }
  applied[i] = w;
}

static void ambient_apply(const float ambient[4]) {
  if (applied_valid && memcmp(applied_ambient, ambient, sizeof applied_ambient) == 0) return;
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  memcpy(applied_ambient, ambient, sizeof applied_ambient);
}

// Lights of the solid scene for an object at world point p; the view matrix
// is loaded when this is called.
static void render_lights(const float p[3]) {
  float ambient[4] = {0, 0, 0, 1};
  LightSetting want[RENDER_GL_LIGHTS];
  // Records that no light claims keep on = 0, so light_apply switches off what an earlier object
  // had used.
  memset(want, 0, sizeof want);
  int32_t n = 0;
  for (const SceneLight& l : SCENE.lights) {
    if (l.frame < 0 || !scene_frame_visible(l.frame)) continue;
    // Ambient lights take up no GL light; their colours add up into the one global ambient colour.
    if (l.type == LIGHT_AMBIENT) {
      for (int i = 0; i < 3; i++) ambient[i] += l.colour[i];
      continue;
    }
    // The loop goes on instead of stopping here, because an ambient light further down the list
    // must still be counted once all GL lights are taken.
    if (n >= RENDER_GL_LIGHTS) continue;
    float w[3][4];
    scene_frame_world(l.frame, w);
    float pos[3] = {w[0][3], w[1][3], w[2][3]}, dir[3] = {w[0][2], w[1][2], w[2][2]};
    float d[3] = {p[0] - pos[0], p[1] - pos[1], p[2] - pos[2]};
    float dist = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // GL has no range of its own, so it is tested here against the object's origin: a large mesh
    // gets a point or spot light as a whole or not at all.
    if ((l.type == LIGHT_POINT || l.type == LIGHT_SPOT) && dist > l.range) continue;
    LightSetting& s = want[n++];
    s.on = 1;
    s.colour[0] = l.colour[0]; s.colour[1] = l.colour[1]; s.colour[2] = l.colour[2]; s.colour[3] = 1;
    float* position = s.position;
    if (l.type == LIGHT_DIRECTIONAL) {
      // GL expects a directional light's vector to point towards the light, so the direction of
      // travel is reversed.
      position[0] = -dir[0]; position[1] = -dir[1]; position[2] = -dir[2]; position[3] = 0;
    } else if (l.type == LIGHT_PARALLEL_POINT) {
      // Parallel rays along the line from the light to the object.
      position[0] = -d[0]; position[1] = -d[1]; position[2] = -d[2]; position[3] = 0;
    } else {
      position[0] = pos[0]; position[1] = pos[1]; position[2] = pos[2]; position[3] = 1;
    }
    s.linear = position[3] ? l.linear : 0;
    s.cutoff = 180;
    if (l.type == LIGHT_SPOT) {
      s.spot[0] = dir[0]; s.spot[1] = dir[1]; s.spot[2] = dir[2];
      // The full cone angle in radians becomes GL's half angle in degrees: a penumbra of 1.0 gives
      // about 28.6. GL accepts 0 to 90, or 180 for no cone, hence the cap.
      float cutoff = l.penumbra * 0.5f * 57.29578f;
      s.cutoff = cutoff > 90 ? 90 : cutoff;
      // Exponent 0 keeps the cone evenly bright up to its edge; 1 lets it fade with the cosine of
      // the angle from the axis.
      s.exponent = l.umbra > 0 ? 0 : 1;
    }
  }
  for (int32_t i = 0; i < RENDER_GL_LIGHTS; i++) light_apply(i, want[i]);
  ambient_apply(ambient);
  applied_valid = 1;
}

// Every light off and no ambient light (the roots drawn without lighting).
static void render_lights_off(void) {
  LightSetting off;
  memset(&off, 0, sizeof off);
  for (int32_t i = 0; i < RENDER_GL_LIGHTS; i++) light_apply(i, off);
  float none[4] = {0, 0, 0, 1};
  ambient_apply(none);
  applied_valid = 1;
}

struct RenderItem {
  int32_t frame;
  float depth;
  float world[3][4];
};

// The GL state the meshes of one root pass set, as last given: a mesh sets
// only what differs from the mesh before it (state changes make the GL
// driver check its whole pipeline again at the next draw).
static struct {
  int32_t valid;
  int32_t polygon, lit, textured, alpha, blend;
  float power;
  GLuint texture;
} shown_state;

// Needed after anything that changes GL state without going through shown_state; otherwise the
// next mesh would skip calls on the strength of stale values.
static void state_forget(void) { shown_state.valid = 0; }

static void state_polygon(int32_t mode) {
  if (shown_state.valid && shown_state.polygon == mode) return;
  glPolygonMode(GL_FRONT_AND_BACK, (GLenum)mode);
  shown_state.polygon = mode;
}

static void state_switch(GLenum cap, int32_t on, int32_t* shown) {
  if (shown_state.valid && *shown == on) return;
  if (on) glEnable(cap); else glDisable(cap);
  *shown = on;
}

static void render_mesh(int32_t mi, const SceneFrame& f, int32_t lit_root) {
  const SceneMesh& m = SCENE.meshes[mi];
  if (m.position.empty()) return;
  // Positions and normals take three floats a vertex, uv two and colour one entry: 100 vertices
  // need 300, 300, 200 and 100, and 200 * 3 equals 300 * 2.
  if (m.normal.size() != m.position.size() || m.uv.size() * 3 != m.position.size() * 2 ||
      m.colour.size() * 3 != m.position.size())
    return;  // arrays out of step: drawing would read past one of them
  if (!shown_state.valid) {
    // What every mesh of the pass shares is given once.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glAlphaFunc(GL_GREATER, 0.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The material is given for lit meshes only, so valid can become 1 before any power was set.
    // The -1 means not given yet and makes the first lit mesh set it; texture 0 does the same, as
    // GL never hands out that name.
    shown_state.power = -1;
    shown_state.texture = 0;
  }
  int32_t lit = lit_root >= 0 && (m.quality == MESH_FLAT || m.quality == MESH_GOURAUD);
  state_polygon(m.quality == MESH_WIREFRAME ? GL_LINE : GL_FILL);
  state_switch(GL_LIGHTING, lit, &shown_state.lit);
  float black[4] = {0, 0, 0, 1};
  if (lit) {
    float specular[4] = {1, 1, 1, 1};
    // GL accepts a shininess of 0 to 128 and answers a larger one with an error, keeping the old
    // value.
    float power = m.specular_power > 128 ? 128 : m.specular_power;
    if (!shown_state.valid || shown_state.power != power) {
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, power > 0 ? specular : black);
      glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, power);
      glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
      shown_state.power = power;
    }
  }
  int32_t tex = m.texture >= 0 && m.texture < (int32_t)SCENE.textures.size() && SCENE.textures[m.texture].gl;
  state_switch(GL_TEXTURE_2D, tex, &shown_state.textured);
  // The alpha test drops fragments with alpha 0 before they reach the depth buffer, so holes in a
  // picture do not hide what lies behind them.
  state_switch(GL_ALPHA_TEST, tex, &shown_state.alpha);
  if (tex) {
    GLuint id = SCENE.textures[m.texture].gl;
    if (!shown_state.valid || shown_state.texture != id) {
      glBindTexture(GL_TEXTURE_2D, id);
      shown_state.texture = id;
    }
    // Coordinate generation is not tracked in shown_state, so it is switched on for this mesh and
    // off again right after its draw.
    if (m.chrome) {
      glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
      glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
      glEnable(GL_TEXTURE_GEN_S); glEnable(GL_TEXTURE_GEN_T);
    }
  }
  // The frame's colour wins over the mesh's single colour, and either replaces the colours per
  // vertex. Its top byte then decides blending: 0x80FF0000 blends, 0xFFFF0000 does not unless the
  // texture asks for it.
  uint32_t override_colour = f.colour_mode ? f.colour : (m.has_colour ? m.mesh_colour : 0);
  int32_t translucent = f.colour_mode || m.has_colour ? (override_colour >> 24) < 255 : m.translucent;
  if (tex && SCENE.textures[m.texture].blend) translucent = 1;  // texels with partial alpha
  if (!shown_state.valid || shown_state.blend != translucent) {
    if (translucent) {
      glEnable(GL_BLEND);
      // Blended surfaces are still tested against depth but do not write it, so they cannot block
      // something drawn after them.
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    shown_state.blend = translucent;
  }
  // Set only after the comparisons above, which rely on valid being 0 to give everything once.
  shown_state.valid = 1;
  const int32_t own_colour = f.colour_mode || m.has_colour;
  if (own_colour) {
    float c[4];
    render_colour4(override_colour, c);
    glColor4f(c[0], c[1], c[2], c[3]);
  }
  scene_buffers_draw(mi, tex && !m.chrome, !own_colour);
  if (m.chrome) { glDisable(GL_TEXTURE_GEN_S); glDisable(GL_TEXTURE_GEN_T); }
}

// A decal: a picture facing the camera, centred on the frame's origin.
static void render_decal(const SceneDecal& d, const float eye[3]) {
  // Only the eye-space position of the frame is used. The object's matrix is replaced by the plain
  // z flip, so the frame's rotation and scale have no effect and the quad stays parallel to the
  // screen.
  if (d.texture < 0 || d.texture >= (int32_t)SCENE.textures.size() || !SCENE.textures[d.texture].gl) return;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(1, 1, -1);
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, SCENE.textures[d.texture].gl);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  float hw = d.width * 0.5f, hh = d.height * 0.5f;
  glColor4f(1, 1, 1, 1);
  glBegin(GL_TRIANGLES);  // clockwise as seen: top-left, top-right, bottom-right, bottom-left
  float q[4][4] = {{-hw, hh, 0, 0}, {hw, hh, 1, 0}, {hw, -hh, 1, 1}, {-hw, -hh, 0, 1}};
  int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) {
    glTexCoord2f(q[i][2], q[i][3]);
    glVertex3f(eye[0] + q[i][0], eye[1] + q[i][1], eye[2]);
  }
  glEnd();
}

void scene_render_root(int32_t vi, int32_t root) {
  if (!DISPLAY.started || vi < 0 || vi >= (int32_t)SCENE.viewports.size()) return;
  if (root < 0 || root >= SCENE_ROOTS || SCENE.roots[root] < 0) return;
  const SceneViewport& vp = SCENE.viewports[vi];
  glBindFramebuffer(GL_FRAMEBUFFER, DISPLAY.render_fbo);
  glViewport(vp.x, SURFACE_HEIGHT - vp.y - vp.height, vp.width, vp.height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vp.x, SURFACE_HEIGHT - vp.y - vp.height, vp.width, vp.height);
  render_projection(vp);
  float view[3][4];
  render_view(vp.frame, view);

  static std::vector<RenderItem> items;  // reused between frames
  items.clear();
  for (int32_t f = 0; f < (int32_t)SCENE.frames.size(); f++) {
    const SceneFrame& fr = SCENE.frames[f];
    if (!fr.used || fr.root != root || (fr.meshes.empty() && fr.decal < 0)) continue;
    if (!scene_frame_visible(f)) continue;
    RenderItem it;
    it.frame = f;
    scene_frame_world(f, it.world);
    // This is the view matrix's third row applied to the frame's origin, so sorting goes by
    // origins and not by the nearest surface.
    it.depth = view[2][0] * it.world[0][3] + view[2][1] * it.world[1][3] + view[2][2] * it.world[2][3] + view[2][3];
    items.push_back(it);
  }
  // Translucent frames go far to near, as blending needs what lies behind to be there already.
  // Other roots go near to far, so the depth test can reject hidden pixels early. The stable sort
  // keeps frames of equal depth in frame order from one picture to the next.
  if (root == SCENE_ROOT_TRANSLUCENT)
    std::stable_sort(items.begin(), items.end(), [](const RenderItem& a, const RenderItem& b) { return a.depth > b.depth; });
  else
    std::stable_sort(items.begin(), items.end(), [](const RenderItem& a, const RenderItem& b) { return a.depth < b.depth; });

  // Linear fog from 10 to 50 leaves a point at depth 20 with (50 - 20) / (50 - 10) = 75 percent of
  // its own colour; the rest is the background colour.
  int32_t fog = SCENE.fog_on && root != SCENE_ROOT_BACKGROUND;
  if (fog) {
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, SCENE.fog_start);
    glFogf(GL_FOG_END, SCENE.fog_end);
    float fc[4];
    render_colour4(SCENE.background_colour | 0xFF000000u, fc);
    glFogfv(GL_FOG_COLOR, fc);
  } else {
    glDisable(GL_FOG);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  // With lighting on, GL would ignore the current colour; this feeds it, and the vertex colours,
  // into the material's ambient and diffuse parts.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  // Highlights that follow the viewer only with the specular option.
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, (DISPLAY.quality & QUALITY_SPECULAR) ? GL_TRUE : GL_FALSE);
  // Highlights are added after texturing, so dark texels do not dim them.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  if (DISPLAY.quality & QUALITY_DITHER) glEnable(GL_DITHER); else glDisable(GL_DITHER);

  float gl_view[16];
  render_gl_matrix(view, gl_view, 1);
  applied_valid = 0;  // a new view: light positions are given again
  state_forget();
  for (const RenderItem& it : items) {
    const SceneFrame& fr = SCENE.frames[it.frame];
    glMatrixMode(GL_MODELVIEW);
    // GL transforms light positions and spot directions by the matrix loaded when they are given.
    // They are in world space, so the view alone must be loaded here; the object's matrix follows
    // after the lights.
    glLoadMatrixf(gl_view);
    int32_t lit_root = root == SCENE_ROOT_SOLID ? 1 : (root == SCENE_ROOT_TRANSLUCENT ? 0 : -1);
    if (root == SCENE_ROOT_SOLID) {
      float p[3] = {it.world[0][3], it.world[1][3], it.world[2][3]};
      render_lights(p);
    } else {
      render_lights_off();
    }
    float mv[3][4], gl_mv[16];
    mat_mul(view, it.world, mv);
    render_gl_matrix(mv, gl_mv, 1);
    glLoadMatrixf(gl_mv);
    for (int32_t mi : fr.meshes)
      if (mi >= 0 && mi < (int32_t)SCENE.meshes.size()) render_mesh(mi, fr, lit_root);
    if (fr.decal >= 0 && fr.decal < (int32_t)SCENE.decals.size()) {
      float eye[3] = {mv[0][3], mv[1][3], mv[2][3]};
      render_decal(SCENE.decals[fr.decal], eye);
      // The decal changed texture, blending and polygon mode directly. The light record stays
      // valid, since a decal alters no light's settings.
      state_forget();
    }
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_FOG);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void scene_read_back(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!DISPLAY.started) return;
  // The part outside is cut from the size as well: x -10 with w 50 becomes x 0 with w 40.
  if (x < 0) { w += x; x = 0; }
  if (y < 0) { h += y; y = 0; }
  if (x + w > SURFACE_WIDTH) w = SURFACE_WIDTH - x;
  if (y + h > SURFACE_HEIGHT) h = SURFACE_HEIGHT - y;
  if (w <= 0 || h <= 0) return;
  static std::vector<uint8_t> rgba;
  rgba.resize((size_t)w * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, DISPLAY.render_fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x, SURFACE_HEIGHT - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  // An ordered 4 x 4 pattern spreads the lost low bits when dithering is on.
  static const int8_t bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  int32_t dither = (DISPLAY.quality & QUALITY_DITHER) != 0;
  for (int32_t row = 0; row < h; row++) {
    // GL delivers the lowest row first, so the top row of the rectangle comes from source row h -
    // 1.
    const uint8_t* src = &rgba[(size_t)(h - 1 - row) * w * 4];
    uint16_t* dst = (uint16_t*)((uint8_t*)back + (size_t)(y + row) * pitch) + x;
    for (int32_t col = 0; col < w; col++) {
      int32_t r = src[col * 4], g = src[col * 4 + 1], b = src[col * 4 + 2];
      if (dither) {
        // The pattern follows the screen position, not the rectangle, so areas read separately
        // join without a seam.
        int32_t t = bayer[((y + row) & 3) * 4 + ((x + col) & 3)];
        // t runs from 0 to 15. Red and blue lose three bits and get up to 7, green loses two and
        // gets up to 3. Red 100 with t 14 becomes 107 and packs to 13 instead of 12.
        r = r + t / 2 > 255 ? 255 : r + t / 2;
        g = g + t / 4 > 255 ? 255 : g + t / 4;
        b = b + t / 2 > 255 ? 255 : b + t / 2;
      }
      // Five bits red, six green, five blue: 255, 128, 0 packs to 0xFC00.
      dst[col] = (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    }
  }
  surface_unlock();
}
