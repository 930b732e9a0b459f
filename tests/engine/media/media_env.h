// media_env.h -- shared set-up for the sound and input tests: wave files
// built byte by byte, a project of elements with sounds in a private working
// folder, and calls of built-ins through their table rows.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "media/sound.h"
#include "project/project.h"
#include "project/slot.h"
#include "render/display.h"
#include "testenv.h"
#include "text/text.h"

namespace media {

inline void put32(std::string& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back((char)(v >> (8 * k)));
}
inline void put16(std::string& b, uint32_t v) {
  b.push_back((char)v);
  b.push_back((char)(v >> 8));
}

// A "fmt " chunk body of `length` bytes (14 or more) for PCM samples.
inline std::string fmt_body(int channels, int bits, int rate, int length = 16, int tag = 1) {
  std::string b;
  put16(b, tag);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * channels * bits / 8);
  put16(b, channels * bits / 8);
  if (length >= 16) put16(b, bits);
  b.resize(length, 0);
  return b;
}
inline std::string chunk(const char* id, const std::string& body, int64_t claimed = -1) {
  std::string b(id, 4);
  put32(b, (uint32_t)(claimed < 0 ? (int64_t)body.size() : claimed));
  b += body;
  if (body.size() & 1) b.push_back(0);
  return b;
}
inline std::string riff(const std::string& chunks) {
  std::string b = "RIFF";
  put32(b, (uint32_t)(4 + chunks.size()));
  return b + "WAVE" + chunks;
}
// Samples: a square wave at full scale, or silence.
inline std::string samples(int channels, int bits, int frames, bool loud = true) {
  std::string b;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      int high = loud && ((i / 20) & 1);
      if (bits == 8) b.push_back((char)(loud ? (high ? 230 : 26) : 128));
      else put16(b, (uint16_t)(loud ? (high ? 26000 : -26000) : 0));
    }
  return b;
}
inline std::string wave(int channels, int bits, int rate, int frames, bool loud = true) {
  return riff(chunk("fmt ", fmt_body(channels, bits, rate)) + chunk("data", samples(channels, bits, frames, loud)));
}

inline int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }
inline int32_t addr(int32_t i) { return (int32_t)(uintptr_t)slot(i); }

// Calls the table row of that name, as a brain would, from element 0.
inline int32_t call(const char* name, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0) {
  int32_t row = builtin_find(name, (int32_t)strlen(name));
  EXPECT_GE(row, 0) << name;
  if (row < 0) return 0;
  return BUILTINS[row].handler(slot(0), a1, a2, a3, 0, 0);
}

inline uint32_t quality(int sound, int mixing) {
  return QUALITY_DEFAULT & ~(0xFu << 9) | (uint32_t)sound << 9 | (uint32_t)mixing << 11;
}

// A working folder with a project of elements that carry sounds.
class MediaTest : public ::testing::Test {
 protected:
  std::string dir;  // '/'-terminated working folder
  void SetUp() override {
    setenv("ALSOFT_DRIVERS", "null", 0);  // silent mixing when run by hand
    engine_memory_init();
    char tmpl[] = "/tmp/zelko-media-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = std::string(tmpl) + "/";
    text_set(ENGINE.working_folder, dir.c_str());
    ENGINE.standalone = 0;
    project_clear();
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    DISPLAY.quality = quality(1, 1);
  }
  void TearDown() override {
    sound_release_all();
    project_clear();
    testenv_remove_tree(dir);
  }
  // Writes a file into the working folder; returns its full path.
  std::string file(const std::string& name, const std::string& bytes) {
    testenv_write(dir + name, bytes);
    return dir + name;
  }
  // Appends an element with sound path and sound settings field; switched
  // on when `on`. Returns its index.
  int32_t element(const std::string& sound, const std::string& settings = "4096/2/50/0",
                  bool on = true) {
    int32_t e = project_element_count();
    std::string record = "Thing|" + dir + "cameras/default_.03d|" + sound + "|-";
    for (int f = 5; f <= 38; ++f) record += f == 33 ? (on ? "|1" : "|0") : f == 36 ? "|11" : "|0";
    record += "|" + settings + "|14815378";
    text* t = text_set(text_new(), record.c_str());
    EXPECT_EQ(record_insert(t, e), 1);
    text_release(t);
    slot(e)[W_STATUS] = on ? STATUS_ON | STATUS_SHOWN : 0;
    slot(e)[W_SOUND_PRESENT] = -1;
    slot(e)[W_SOUND_IDLE] = -1;
    return e;
  }
};

}  // namespace media
