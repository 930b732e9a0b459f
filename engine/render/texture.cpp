// texture.cpp -- texture pictures (.bmp, .ppm) into GL textures, and the
// texture cache of one scene build (looked up by exact file name).
#include "render/scene.h"
#include "render/display.h"
#include "render/pcx.h"
#include "render/picture.h"
#include "render/model3ds.h"
#include "core/engine.h"
#include "text/files.h"
#include "text/text.h"
#include <epoxy/gl.h>
#include <stdio.h>
#include <string.h>

// Decodes pictures, uploads them as GL textures and keeps them in SCENE.textures, whose index is
// the handle callers receive. Both loaders build a key, return the entry that already has it, and
// otherwise decode the file or fall back to the error bitmap and then to a magenta square. One
// shared routine shrinks, uploads and appends the pixels. The key's prefix keeps one file apart
// when it is loaded in different ways. Clearing the cache ends the life of the indices given out
// before.
enum { TEXTURE_FILE_LIMIT = 16 << 20, TEXTURE_PLAIN_SIDE = 256 };

static std::vector<uint8_t> texture_read_file(const char* path) {
  std::vector<uint8_t> data;
  FILE* f = fopen(path, "rb");
  if (!f) return data;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  // An empty file, a failed ftell (-1) and a file above 16 MiB all give the same empty result as a
  // missing one.
  if (n > 0 && n <= TEXTURE_FILE_LIMIT) {
    data.resize((size_t)n);
    if (fread(data.data(), 1, (size_t)n, f) != (size_t)n) data.clear();
  }
  fclose(f);
  return data;
}

int32_t texture_decode_file(const char* path, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
  // By content: a file named .bmp that holds another format is refused.
  std::vector<uint8_t> d = texture_read_file(path);
  if (d.size() >= 2 && d[0] == 'B' && d[1] == 'M') return picture_bmp_decode(d.data(), d.size(), pixels, width, height);
  if (d.size() >= 2 && d[0] == 'P') return picture_ppm_decode(d.data(), d.size(), pixels, width, height);
  return 0;
}

// Halves a picture by averaging 2 x 2 blocks.
static void texture_halve(std::vector<uint32_t>* p, int32_t* w, int32_t* h) {
  // An odd side loses its last row or column: 5 becomes 2. A side of 1 stays 1, so a long strip
  // can still be halved.
  int32_t nw = *w > 1 ? *w / 2 : 1, nh = *h > 1 ? *h / 2 : 1;
  std::vector<uint32_t> out((size_t)nw * nh);
  for (int32_t y = 0; y < nh; y++)
    for (int32_t x = 0; x < nw; x++) {
      uint32_t s[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < 2; dy++)
        for (int dx = 0; dx < 2; dx++) {
          // The clamp matters for a side of 1, whose only texel is then counted twice, so dividing
          // by 4 stays right.
          int32_t sx = x * 2 + dx < *w ? x * 2 + dx : *w - 1, sy = y * 2 + dy < *h ? y * 2 + dy : *h - 1;
          uint32_t c = (*p)[(size_t)sy * *w + sx];
          // Channels are summed apart because four of them reach 1020, which would spill into the
          // neighbouring byte.
          for (int k = 0; k < 4; k++) s[k] += (c >> (k * 8)) & 255;
        }
      out[(size_t)y * nw + x] = (s[0] / 4) | (s[1] / 4) << 8 | (s[2] / 4) << 16 | (s[3] / 4) << 24;
    }
  *p = out;
  *w = nw;
  *h = nh;
}

static uint32_t texture_upload(const uint32_t* pixels, int32_t w, int32_t h) {
  // 0 is no GL texture; render_mesh draws such an entry untextured.
  if (!DISPLAY.started) return 0;
  uint32_t t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Pixels are 0xAARRGGBB words. The packed type takes blue from the low bits of each word,
  // whatever the machine's byte order.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  int32_t linear = (DISPLAY.quality & QUALITY_FILTERING) != 0;
  // Only level 0 is uploaded, so a filter without mipmaps has to be set; GL's default would leave
  // the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t;
}

// Appends without looking for the name, so finding duplicates is up to the caller.
int32_t texture_from_pixels(const uint32_t* pixels, int32_t w, int32_t h, const char* name) {
  SceneTexture t;
  t.pixels.assign(pixels, pixels + (size_t)w * h);
  t.width = w;
  t.height = h;
  // Without high quality textures a large picture is reduced to 256 texels a side.
  if (!(DISPLAY.quality & QUALITY_HIGH_TEXTURES))
    while (t.width > TEXTURE_PLAIN_SIDE || t.height > TEXTURE_PLAIN_SIDE) texture_halve(&t.pixels, &t.width, &t.height);
  t.filtering = (DISPLAY.quality & QUALITY_FILTERING) != 0;
  // Alpha 0 alone needs no blending, as the alpha test cuts those texels out; values from 1 to 254
  // do.
  t.blend = 0;
  for (uint32_t c : t.pixels)
    if ((c >> 24) != 0 && (c >> 24) != 255) { t.blend = 1; break; }
  t.name = name ? name : "";
  t.gl = texture_upload(t.pixels.data(), t.width, t.height);
  SCENE.textures.push_back(t);
  return (int32_t)SCENE.textures.size() - 1;
}

static std::string texture_error_path(void) {
  if (ENGINE.error_picture && ENGINE.error_picture->length > 0) return text_cstr(ENGINE.error_picture);
  return "data/error.bmp";
}

int32_t texture_load(const char* path, int32_t transparent) {
  std::string key = std::string(transparent ? "T:" : "O:") + path;
  for (size_t i = 0; i < SCENE.textures.size(); i++)
    if (SCENE.textures[i].name == key) return (int32_t)i;
  std::vector<uint32_t> px;
  int32_t w = 0, h = 0;
  if (!texture_decode_file(model_readable(path).c_str(), &px, &w, &h)) {
    fprintf(stderr, "RENDER: [%s] texture failed to load, using the error bitmap\n", path);
    if (!texture_decode_file(texture_error_path().c_str(), &px, &w, &h)) {
      // Even the error bitmap is missing: a 2 x 2 magenta picture.
      px.assign(4, 0xFFFF00FFu);
      w = h = 2;
    }
  }
  // Black of any alpha becomes fully transparent: 0xFF000000 turns into 0, while 0xFF000001 stays.
  // If the picture is halved later, mixing with opaque neighbours gives partial alpha, which sets
  // blend.
  if (transparent)
    for (auto& c : px)
      if ((c & 0xFFFFFF) == 0) c = 0;
  // A full cache takes nothing more and answers with index 0.
  if ((int32_t)SCENE.textures.size() >= SCENE_TEXTURE_CACHE) return 0;
  return texture_from_pixels(px.data(), w, h, key.c_str());
}

// v & (v - 1) removes the lowest set bit: 64 leaves 0, 96 leaves 64.
static int32_t texture_power_of_two(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// The name as the file layer finds it ('\' -> '/', case-insensitive fallback).
static std::string texture_os_path(const std::string& name) {
  text* t = text_new();
  text_set(t, name.c_str());
  char out[1024];
  file_os_name(t, out, (int32_t)sizeof out);
  text_release(t);
  return out;
}

// Alpha of every texel from the companion picture's pixel values (palette
// indices) when the picture has exactly the texture's sides, powers of two.
static void texture_companion_alpha(const std::string& pcx, std::vector<uint32_t>* px, int32_t w, int32_t h) {
  // Every check that fails here or below returns before px is touched, so the picture keeps the
  // alpha it was decoded with.
  if (!texture_power_of_two(w) || !texture_power_of_two(h)) return;
  // A built copy keeps these pictures plain.
  std::vector<uint8_t> file = texture_read_file(model_os_name(pcx.c_str()).c_str());
  if (file.empty()) return;
  std::vector<uint8_t> index((size_t)w * h);
  int32_t pw = 0, ph = 0;
  const uint8_t* palette = 0;
  if (!pcx_decode(file.data(), (int32_t)file.size(), index.data(), (int32_t)index.size(), &pw, &ph, &palette)) return;
  if (pw != w || ph != h) return;
  // Index 128 over 0xFF102030 gives 0x80102030: the colour stays and only the top byte is
  // replaced.
  for (size_t i = 0; i < index.size(); i++) (*px)[i] = ((*px)[i] & 0xFFFFFFu) | (uint32_t)index[i] << 24;
}

int32_t texture_load_named(const char* folder, const char* name) {
  std::string named = std::string(folder ? folder : "") + (name ? name : "");
  for (char& c : named) if (c == '\\') c = '/';
  // The resolved name serves the key and the message; reading starts again from the name as
  // joined.
  std::string file = texture_os_path(named);
  // Keyed by the picture file as found, folder included: two .x files in
  // different folders may name different pictures alike.
  std::string key = "X:" + file;
  for (size_t i = 0; i < SCENE.textures.size(); i++)
    if (SCENE.textures[i].name == key) return (int32_t)i;
  std::vector<uint32_t> px;
  int32_t w = 0, h = 0;
  if (texture_decode_file(model_readable(named.c_str()).c_str(), &px, &w, &h)) {
    size_t dot = named.find_last_of('.'), slash = named.find_last_of('/');
    // The dot counts only behind the last slash: a.b/wood.bmp gives the stem a.b/wood, and
    // a.b/wood stays whole instead of being cut to a.
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? named.substr(0, dot) : named;
    // Done only for a picture that was decoded itself, so the error bitmap gets no companion's
    // alpha.
    texture_companion_alpha(stem + ".pcx", &px, w, h);
  } else {
    fprintf(stderr, "RENDER: [%s] texture failed to load, using the error bitmap\n", file.c_str());
    if (!texture_decode_file(texture_error_path().c_str(), &px, &w, &h)) {
      px.assign(4, 0xFFFF00FFu);
      w = h = 2;
    }
  }
  if ((int32_t)SCENE.textures.size() >= SCENE_TEXTURE_CACHE) return 0;
  return texture_from_pixels(px.data(), w, h, key.c_str());
}

void texture_cache_clear(void) {
  // GL names are deleted only while the display is running; otherwise the entries are just
  // dropped.
  for (auto& t : SCENE.textures)
    if (t.gl && DISPLAY.started) glDeleteTextures(1, &t.gl);
  SCENE.textures.clear();
}

int32_t texture_cache_count(void) { return (int32_t)SCENE.textures.size(); }
