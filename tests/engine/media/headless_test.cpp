// headless_test.cpp -- the real engine runs a project whose brains read a key
// pressed by the key script and play their element's sound; the state dump
// shows what the brains saw.
#include <fstream>
#include <sstream>

#include "media_env.h"

using namespace media;

namespace {

// Particles element (no aspect) with a sound, its settings and a brain.
struct Elem {
  std::string sound, settings, brain;
};

std::string project(const std::vector<Elem>& elements) {
  std::ostringstream p;
  p << ";v1.0\r\n" << elements.size() << "\r\n";
  for (const Elem& e : elements) {
    p << "Thing|-|" << e.sound << "|-";
    for (int f = 5; f <= 30; ++f) p << "|0";
    p << "|0|0|1|0|0|4||0/1|" << e.settings << "|0\r\n";
  }
  p << "||\r\n";
  for (size_t k = 0; k < elements.size(); ++k) {
    p << "@" << k << "\r\n";
    std::istringstream lines(elements[k].brain);
    std::string line;
    while (std::getline(lines, line)) p << line << "\r\n";
  }
  return p.str();
}

// The brain variables of every element in a dump, word 255 first.
std::vector<std::vector<int32_t>> dump_variables(const std::string& path) {
  std::vector<std::vector<int32_t>> all;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "element") all.emplace_back();
    if (word == "variables" && !all.empty()) {
      int32_t v;
      while (words >> v) all.back().push_back(v);
    }
  }
  return all;
}

int32_t var(const std::vector<int32_t>& v, size_t k) { return k < v.size() ? v[k] : 0; }

TEST(HeadlessMedia, BrainsReadKeysAndPlaySounds) {
  std::string tree = testenv_fresh_tree();
  testenv_write(tree + "sounds/tone.wav", wave(1, 16, 11025, 110250));  // ten seconds
  const char* brain =
      "var held=0\nvar status=0\nvar once=0\nvar k=0\nvar present=0\n"
      "k=keyboard(57)\nif k<0\nheld=held+1\nendif\n"
      "if once=0\nplay_sound(element)\nonce=1\nendif\n"
      "status=sound_status(element)\n"
      "present=any_input()\n";
  std::vector<Elem> elements = {
      {"./sounds/tone.wav", "4096/2/50/1", brain},
      {"./sounds/null_.wav", "4096/2/50/0", brain},
      {"./sounds/missing.wav", "4096/2/50/0", brain},
  };
  testenv_write(tree + "projects/t/t.prj", project(elements));
  testenv_write(tree + "keys.txt", "10 down 57\n20 up 57\n");
  int status = testenv_run(tree, testenv_engine(tree),
                           {"--headless", "--project", tree + "projects/t/t.prj", "--steps", "30",
                            "--keys", tree + "keys.txt", "--dump", tree + "dump.txt"});
  ASSERT_EQ(status, 0);
  auto vars = dump_variables(tree + "dump.txt");
  ASSERT_EQ(vars.size(), 3u);
  for (size_t e = 0; e < 3; ++e) {
    EXPECT_EQ(var(vars[e], 0), 10) << "Space held for steps 10 to 19, element " << e;
    EXPECT_EQ(var(vars[e], 4), 0) << "nothing held at the end, element " << e;
  }
  EXPECT_EQ(var(vars[0], 1), -1) << "the ten-second sound still plays";
  EXPECT_EQ(var(vars[1], 1), 0) << "no sound";
  EXPECT_EQ(var(vars[2], 1), 0) << "missing sound file";
  testenv_remove_tree(tree);
}

}  // namespace
