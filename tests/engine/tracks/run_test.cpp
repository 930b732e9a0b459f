// run_test.cpp -- tracks in headless runs of the real engine: a brain
// records its path, the run ends with the recorded-track message and
// data/currtrck.i3d, and a second run plays that file back through
// track-type elements.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "testenv.h"

namespace {

const int STEPS = 60;
const int RUNS = STEPS + 4;  // four ticks come before the first frame

struct Element {
  std::string name, aspect, brain;
  int type;  // 4 particles, 9 track
};

std::string record(const Element& e) {
  std::ostringstream r;
  r << e.name << "|" << e.aspect << "|./sounds/null_.wav|-";
  for (int f = 5; f <= 30; ++f) r << "|0";
  r << "|0|0|1|0|0|" << e.type << "||0/1|4096/2/50/0|0";
  return r.str();
}

void write_project(const std::string& tree, const std::vector<Element>& elements) {
  std::ostringstream p;
  p << ";v1.0\r\n" << elements.size() << "\r\n";
  for (const auto& e : elements) p << record(e) << "\r\n";
  p << "||\r\n";
  for (size_t k = 0; k < elements.size(); ++k) {
    p << "@" << k << "\r\n";
    std::istringstream lines(elements[k].brain);
    std::string line;
    while (std::getline(lines, line)) p << line << "\r\n";
  }
  testenv_write(tree + "projects/t/t.prj", p.str());
}

struct State {
  int32_t position[3] = {0, 0, 0}, rotation[3] = {0, 0, 0};
  std::vector<int32_t> variables;
};

// The elements' positions, rotations and variables from the state dump.
std::vector<State> read_dump(const std::string& path) {
  std::istringstream in(testenv_read(path));
  std::vector<State> out;
  std::string word;
  while (in >> word) {
    if (word == "element") {
      in >> word;
      out.emplace_back();
    } else if (!out.empty() && (word == "position" || word == "rotation")) {
      int32_t* v = word == "position" ? out.back().position : out.back().rotation;
      in >> v[0] >> v[1] >> v[2];
    } else if (!out.empty() && word == "variables") {
      std::string rest;
      std::getline(in, rest);
      std::istringstream values(rest);
      int32_t v;
      while (values >> v) out.back().variables.push_back(v);
    }
  }
  return out;
}

// Runs the engine headless; its error output (the panel messages) goes to
// *messages.
int run(const std::string& tree, std::string* messages) {
  std::string log = tree + "stderr.txt";
  int saved = dup(2);
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, 2);
  close(fd);
  int status = testenv_run(tree, testenv_engine(tree),
                           {"--headless", "--project", tree + "projects/t/t.prj", "--steps",
                            std::to_string(STEPS), "--dump", tree + "dump.txt"});
  dup2(saved, 2);
  close(saved);
  *messages = testenv_read(log);
  return status;
}

const char* RECORDER =
    "var n=0\n"
    "if n=0\nvelocity_x_set(element,700)\nvelocity_z_set(element,-300)\nspin_y_set(element,1000)\nendif\n"
    "n=n+1\nvelocity_update(element)\nspin_update(element)\n"
    "if n<60\ntrack_record(element)\nendif\n";

TEST(TrackRuns, RecordedTrackIsReportedWrittenAndPlayedBack) {
  std::string tree = testenv_fresh_tree();
  write_project(tree, {{"recorder", "-", RECORDER, 4}, {"idle", "-", "", 4}});
  std::string messages;
  ASSERT_EQ(run(tree, &messages), 0);
  // 59 records: 1,416 bytes, one whole second.
  EXPECT_NE(messages.find("PANEL: A 1 seconds track was successfully recorded!|Use the 'Save Recorded "
                          "Track As' tool to|save it as a new track-type element's aspect [ OK ]"),
            std::string::npos)
      << messages;
  bool exists = false;
  std::string track = testenv_read(tree + "data/currtrck.i3d", &exists);
  ASSERT_TRUE(exists);
  ASSERT_EQ(track.size(), 1416u);
  const int32_t* r = (const int32_t*)track.data();
  const int32_t first[6] = {700, 0, -300, 0, 1000, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r[k], first[k]) << k;         // absolute
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r[58 * 6 + k], first[k]) << k;  // a change
  std::vector<State> one = read_dump(tree + "dump.txt");
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].position[0], 700 * RUNS);

  // Second run: the recorded file as the aspect of two track elements, and
  // a file that does not exist as the aspect of a third.
  testenv_write(tree + "tracks/rec.i3d", track);
  testenv_write(tree + "data/currtrck.i3d", "old");
  const char* player =
      "var r=0\nvar w=0\nr=track_play(element,element#3)\n"
      "if r=0\nvelocity_update(element)\nspin_update(element)\nendif\nif r<0\nw=w+1\nendif\n";
  const char* looper =
      "var r=0\nvar w=0\nr=track_play_loop(element,element#3)\n"
      "velocity_update(element)\nspin_update(element)\nif r<0\nw=w+1\nendif\n";
  write_project(tree, {{"player", "-", player, 4},
                       {"looper", "-", looper, 4},
                       {"stander", "-", player, 4},
                       {"track", "./tracks/rec.i3d", "", 9},
                       {"track2", "./tracks/rec.i3d", "", 9},
                       {"missing", "./tracks/none.i3d", "", 9}});
  ASSERT_EQ(run(tree, &messages), 0);
  EXPECT_EQ(messages.find("seconds track"), std::string::npos) << messages;
  EXPECT_EQ(testenv_read(tree + "data/currtrck.i3d"), "old");  // nothing recorded, nothing written
  EXPECT_TRUE(testenv_exists(tree + "temp/wasok.dat"));
  std::vector<State> two = read_dump(tree + "dump.txt");
  ASSERT_EQ(two.size(), 6u);
  // The player ends where the recording ended, then waits out five calls.
  EXPECT_EQ(two[0].position[0], 700 * 59);
  EXPECT_EQ(two[0].position[2], -300 * 59);
  EXPECT_EQ(two[0].rotation[1], 1000 * 59);
  ASSERT_GE(two[0].variables.size(), 2u);
  EXPECT_EQ(two[0].variables[1], RUNS - 59);
  // The looper plays 59 records, then the changes again from the second.
  EXPECT_EQ(two[1].position[0], 700 * RUNS);
  EXPECT_EQ(two[1].rotation[1], 1000 * RUNS);
  ASSERT_GE(two[1].variables.size(), 2u);
  EXPECT_EQ(two[1].variables[1], 1);
  // A missing file is a track of one record of zeros.
  EXPECT_EQ(two[2].position[0], 0);
  EXPECT_EQ(two[2].variables[1], RUNS - 1);
  testenv_remove_tree(tree);
}

}  // namespace
