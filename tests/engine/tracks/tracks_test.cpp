// tracks_test.cpp -- .i3d loading (good and bad files), the recorder and the
// recorded-track file, and the players through their table rows.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "brain/builtins/track.h"
#include "core/dispatch.h"
#include "core/testrun.h"
#include "kit.h"
#include "project/aspects.h"

namespace {

// Drives track loading, recording and playback through their table rows, checking results in
// element slots and engine blocks. A track is a run of 24-byte records of six words: the first
// holds an absolute position and rotation, later ones the change from the record before. The
// recorder turns an element's position and rotation into such records, and the players put a
// record into an element's velocity and spin words, which the caller then adds to its position and
// rotation. The fixture clears the shared blocks before each test, and load_track must give an
// element its entry and play position before a player is called on it.
typedef std::vector<int32_t> Values;  // six values per record

// mkdtemp fills in the X characters in place, so the name must be a writable array. The slash at
// the end lets callers append file names directly.
std::string temp_folder() {
  char name[] = "/tmp/zelko-tracks-XXXXXX";
  EXPECT_TRUE(mkdtemp(name));
  return std::string(name) + "/";
}

std::string bytes_of(const Values& v) { return std::string((const char*)v.data(), v.size() * 4); }

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a loader opens it.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, which callers notice by its size.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Loads the file as the aspect of track element `element` in entry `instance`
// and points the element at it as the slot pass does.
void load_track(int32_t element, int32_t instance, const std::string& path) {
  text* name = text_set(text_new(), path.c_str());
  // The result is 1 even for a missing or empty file, since the loader then supplies a record of
  // zeros.
  EXPECT_EQ(aspect_load_track(element, name, instance), 1);
  text_release(name);
  slot(element)[W_INSTANCE] = (int32_t)(uintptr_t)instance_entry(instance);
  // The play position is the address of a record, not an index; starting at the first record makes
  // the next track_play apply the absolute one.
  slot(element)[W_TRACK_POS] = track_first_record(instance);
}

// Words 1 and 2 of the entry are the addresses of the first record and of the end just past the
// last. The cast through uint32_t keeps an address above 2 GB from being sign-extended.
Values loaded_records(int32_t instance) {
  const int32_t* w = (const int32_t*)instance_entry(instance);
  const int32_t* first = (const int32_t*)(uintptr_t)(uint32_t)w[1];
  const int32_t* end = (const int32_t*)(uintptr_t)(uint32_t)w[2];
  return Values(first, end);
}

class Tracks : public ::testing::Test {
 protected:
  void SetUp() override {
    kit_setup();
    BLOCKS.arena_fill = 0;
    // Entries hold addresses of loaded records, so none may survive from an earlier test.
    // kit_setup has to come first, as it sets up the blocks.
    memset(BLOCKS.instances, 0, BLOCK_INSTANCES);
    track_buffer_reset();
    folder = temp_folder();
  }
  // Runs after a failed ASSERT too, so the scratch folder goes away in either case.
  void TearDown() override { system(("rm -rf " + folder).c_str()); }
  std::string folder;
};

TEST_F(Tracks, LoadingKeepsWholeRecordsAndFallsBackToOneStandingRecord) {
  // Twelve values make two records of 24 bytes. With "xy" added the file has 50 bytes, and 50 / 24
  // still gives two whole records; cut to 23 bytes it has none.
  Values two = {1, -2, 3, -4, 5, -6, 7, 8, 9, 10, 11, INT_MIN};
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
    Values expected;
  };
  const Case cases[] = {
      {"two records", true, bytes_of(two), two},
      {"a torn record after two whole ones", true, bytes_of(two) + "xy", two},
      {"missing file", false, "", Values(6, 0)},
      {"empty file", true, "", Values(6, 0)},
      {"shorter than one record", true, bytes_of(two).substr(0, 23), Values(6, 0)},
  };
  int32_t instance = 10;
  for (const Case& c : cases) {
    std::string path = folder + "t" + std::to_string(instance) + ".i3d";
    if (c.present) write_file(path, c.bytes);
    load_track(1, instance, path);
    const int32_t* w = (const int32_t*)instance_entry(instance);
    EXPECT_EQ(memcmp(w, "d3i.", 4), 0) << c.what;
    EXPECT_EQ(w[1], track_first_record(instance)) << c.what;
    EXPECT_EQ(loaded_records(instance), c.expected) << c.what;
    instance++;
  }
  // Entry numbers on either side of the table give 0 instead of an address.
  EXPECT_EQ(track_first_record(-1), 0);
  EXPECT_EQ(track_first_record(4096), 0);
}

TEST_F(Tracks, RecorderStoresTheFirstRecordWholeThenChanges) {
  int32_t* e = slot(2);
  // The second state gives the changes 50, 0, -50, 0, 5, 0. The last two step between the extremes
  // of int32_t to make the subtraction wrap: INT_MAX - INT_MIN is stored as -1.
  const Values states[] = {
      {100, 200, 300, 10, 20, 30},
      {150, 200, 250, 10, 25, 30},
      {INT_MIN, 0, 0, 0, 0, 0},
      {INT_MAX, 0, 0, 0, 0, 184319},
  };
  Values expected;
  // Starting from zeros makes the first expected record the absolute state itself.
  Values last(6, 0);
  for (const Values& s : states) {
    memcpy(e + W_POS_X, s.data(), 24);
    call("track_record", addr(2));
    // Unsigned subtraction wraps by definition, where the signed one would be undefined for these
    // values.
    for (int k = 0; k < 6; ++k) expected.push_back((int32_t)((uint32_t)s[k] - (uint32_t)last[k]));
    last = s;
  }
  EXPECT_EQ(TESTRUN.track_bytes, 96);
  EXPECT_EQ(track_recorded_bytes(), 96);
  EXPECT_EQ(Values((int32_t*)BLOCKS.track_buffer, (int32_t*)BLOCKS.track_buffer + 24), expected);

  // After a reset the next record is absolute again and the count starts anew.
  call("track_record_reset");
  EXPECT_EQ(TESTRUN.track_bytes, 0);
  // The element has not moved since the last record, so a recorder that still remembered it would
  // store six zeros here.
  call("track_record", addr(2));
  EXPECT_EQ(Values((int32_t*)BLOCKS.track_buffer, (int32_t*)BLOCKS.track_buffer + 6), states[3]);
  EXPECT_EQ(TESTRUN.track_bytes, 24);
}

TEST_F(Tracks, RecorderStopsSilentlyWhenTheBufferIsFull) {
  slot(2)[W_POS_X] = 5;
  for (int32_t k = 0; k < TRACK_BUFFER_RECORDS; ++k) call("track_record", addr(2));
  EXPECT_EQ(TESTRUN.track_bytes, TRACK_BUFFER_RECORDS * 24);
  uint8_t after[8];
  memcpy(after, BLOCKS.track_buffer + TRACK_BUFFER_RECORDS * 24, 8);
  // Moving the element makes a record written past the end start with a change of 1 rather than
  // being all zeros, so the comparison of the following bytes can show it.
  slot(2)[W_POS_X] = 6;
  call("track_record", addr(2));
  EXPECT_EQ(TESTRUN.track_bytes, TRACK_BUFFER_RECORDS * 24);
  EXPECT_EQ(memcmp(after, BLOCKS.track_buffer + TRACK_BUFFER_RECORDS * 24, 8), 0);
}

// A path recorded, written as data/currtrck.i3d, loaded as a track and played
// back into another element brings that element to where the path ended.
TEST_F(Tracks, RecordedFileRoundTripsThroughLoadingAndPlaying) {
  int32_t* e = slot(2);
  int32_t start[6] = {5120, -512, 70000, 1000, 2000, 184000};
  memcpy(e + W_POS_X, start, sizeof start);
  // Each step moves first and records after, so the first record is the state after step 0, with z
  // = 69700 and y rotation = 6000, and the last is the final state.
  for (int32_t k = 0; k < 40; ++k) {
    e[W_POS_X] += 512 * k;
    e[W_POS_Z] -= 300;
    e[W_ROT_Y] += 4000;
    e[W_ROT_Z] -= 17 * k;
    call("track_record", addr(2));
  }
  text* saved = text_new();
  text_copy(saved, ENGINE.working_folder);
  // track_write_current writes below the working folder. That is engine-wide state, so it is
  // pointed at the scratch folder only for this call and then put back.
  text_set(ENGINE.working_folder, folder.c_str());
  mkdir((folder + "data").c_str(), 0755);
  track_write_current();
  text_copy(ENGINE.working_folder, saved);
  text_release(saved);
  std::string file = read_file(folder + "data/currtrck.i3d");
  ASSERT_EQ(file.size(), 40u * 24);
  EXPECT_EQ(memcmp(file.data(), BLOCKS.track_buffer, file.size()), 0);

  load_track(1, 20, folder + "data/currtrck.i3d");
  int32_t* p = slot(3);
  int32_t steps = 0;
  // Element 3 starts at zero because the slots were cleared, so adding the absolute first record
  // puts it on the path and the 39 changes carry it along. The -1 after the last record ends the
  // loop.
  while (call("track_play", addr(3), addr(1)) == 0) {
    for (int k = 0; k < 3; ++k) p[W_POS_X + k] += p[W_VEL_X + k];
    for (int k = 0; k < 3; ++k) p[W_ROT_X + k] += p[W_SPIN_X + k];
    steps++;
  }
  EXPECT_EQ(steps, 40);
  EXPECT_EQ(Values(p + W_POS_X, p + W_POS_X + 6), Values(e + W_POS_X, e + W_POS_X + 6));
}

TEST_F(Tracks, WritingNothingWhenNothingWasRecorded) {
  text* saved = text_new();
  text_copy(saved, ENGINE.working_folder);
  text_set(ENGINE.working_folder, folder.c_str());
  // With the folder in place, a missing file can only mean that nothing was written.
  mkdir((folder + "data").c_str(), 0755);
  track_write_current();
  text_copy(ENGINE.working_folder, saved);
  text_release(saved);
  struct stat st;
  EXPECT_NE(stat((folder + "data/currtrck.i3d").c_str(), &st), 0);
}

// Record k of a test track holds 10k + 1 .. 10k + 6.
std::string numbered_track(int32_t records) {
  Values v;
  for (int32_t k = 0; k < records; ++k)
    for (int32_t j = 1; j <= 6; ++j) v.push_back(10 * k + j);
  return bytes_of(v);
}

TEST_F(Tracks, PlayersFollowTheirOrderAndWrapRules) {
  enum { NONE = -100 };
  struct Call {
    const char* name;
    int32_t result;
    int32_t record;  // record applied, NONE for no change; negative: applied backward
    int32_t n = 0;   // for track_play_reset
  };
  struct Case {
    const char* what;
    int32_t records;
    std::vector<Call> calls;
  };
  // NONE is negative too, so it is tested before the sign. B + 2 is -998, which gives back index 2
  // and the expected values -21 to -26.
  const int32_t B = -1000;  // marks a record applied backward: B + index
  // Looping wraps to record 1, since record 0 is absolute and would be added as a huge change; the
  // wrapping call returns -1. Backward play leaves out record 0 for the same reason and wraps to
  // the last record. With a single record there is no change to wrap to, so nothing is applied. A
  // reset to an index outside the track makes track_play report the end.
  const Case cases[] = {
      {"play one record", 1, {{"track_play", 0, 0}, {"track_play", -1, NONE}, {"track_play", -1, NONE}}},
      {"play three", 3, {{"track_play", 0, 0}, {"track_play", 0, 1}, {"track_play", 0, 2}, {"track_play", -1, NONE}}},
      {"loop three", 3,
       {{"track_play_loop", 0, 0}, {"track_play_loop", 0, 1}, {"track_play_loop", 0, 2},
        {"track_play_loop", -1, 1}, {"track_play_loop", 0, 2}, {"track_play_loop", -1, 1}}},
      {"loop one record", 1, {{"track_play_loop", 0, 0}, {"track_play_loop", -1, NONE}, {"track_play_loop", -1, NONE}}},
      {"back from the first record", 3,
       {{"track_play_back", -1, B + 2}, {"track_play_back", 0, B + 1}, {"track_play_back", -1, B + 2}}},
      {"back after playing to the end", 3,
       {{"track_play", 0, 0}, {"track_play", 0, 1}, {"track_play", 0, 2}, {"track_play_back", 0, B + 2},
        {"track_play_back", 0, B + 1}, {"track_play_back", -1, B + 2}}},
      {"back on one record", 1, {{"track_play_back", -1, NONE}, {"track_play_back", -1, NONE}}},
      {"reset inside and outside the track", 3,
       {{"track_play", 0, 0}, {"track_play", 0, 1}, {"track_play_reset", 0, NONE, 0}, {"track_play", 0, 0},
        {"track_play_reset", 0, NONE, 2}, {"track_play", 0, 2}, {"track_play_reset", 0, NONE, 3},
        {"track_play", -1, NONE}, {"track_play_reset", 0, NONE, -1}, {"track_play", -1, NONE}}},
  };
  int32_t instance = 30;
  for (const Case& c : cases) {
    std::string path = folder + "n" + std::to_string(instance) + ".i3d";
    write_file(path, numbered_track(c.records));
    load_track(1, instance++, path);
    int32_t step = 0;
    for (const Call& k : c.calls) {
      int32_t* e = slot(4);
      // 777 is not a value of these tracks, so words left alone can be told from words written. It
      // is set anew before each call to hide what the previous one applied.
      for (int j = 0; j < 6; ++j) e[W_VEL_X + j] = 777;
      // track_play_reset takes the track itself and a record index, while the players take the
      // moved element first and the track second.
      int32_t result = std::string(k.name) == "track_play_reset" ? call(k.name, addr(1), k.n)
                                                                  : call(k.name, addr(4), addr(1));
      EXPECT_EQ(result, k.result) << c.what << ", call " << step;
      for (int j = 0; j < 6; ++j) {
        int32_t want = 777;
        if (k.record != NONE && k.record >= 0) want = 10 * k.record + j + 1;
        if (k.record != NONE && k.record < 0) want = -(10 * (k.record - B) + j + 1);
        EXPECT_EQ(e[W_VEL_X + j], want) << c.what << ", call " << step << ", value " << j;
      }
      step++;
    }
  }
}

TEST_F(Tracks, PlayersIgnoreWhatIsNotALoadedTrackAndStayInsideTheRecords) {
  write_file(folder + "n.i3d", numbered_track(3));
  load_track(1, 40, folder + "n.i3d");
  const int32_t first = track_first_record(40);
  struct Case {
    const char* what;
    int32_t position;   // play position word
    int32_t result;     // of track_play
    int32_t record;     // applied, -1 none
  };
  // Three records span 72 bytes. A position inside a record counts as that record's start, so
  // offset 7 plays record 0 and offset 71 plays record 2, whose first value is 21. Positions
  // before the track are taken as its start, those past it as its end.
  const Case cases[] = {
      {"far before the first record", first - 240000, 0, 0},
      {"between records", first + 7, 0, 0},
      {"just before the end", first + 71, 0, 2},
      {"far past the end", first + 240000, -1, -1},
  };
  for (const Case& c : cases) {
    slot(1)[W_TRACK_POS] = c.position;
    for (int j = 0; j < 6; ++j) slot(4)[W_VEL_X + j] = 777;
    EXPECT_EQ(call("track_play", addr(4), addr(1)), c.result) << c.what;
    int32_t want = c.record < 0 ? 777 : 10 * c.record + 1;
    EXPECT_EQ(slot(4)[W_VEL_X], want) << c.what;
  }

  // Not a track: another kind's entry, no entry at all, a non-element argument.
  instance_set_tag(41, "d3v.");
  const int32_t not_tracks[][2] = {
      {addr(5), (int32_t)(uintptr_t)instance_entry(41)},
      {addr(6), 0},
  };
  for (const auto& t : not_tracks) {
    // Elements 5 and 6 lie within the project's last element, 9, so only their instance word keeps
    // them from being tracks.
    slot(slot_index(t[0]))[W_INSTANCE] = t[1];
    for (const char* name : {"track_play", "track_play_loop", "track_play_back"}) {
      slot(4)[W_VEL_X] = 777;
      // Something that is not a track gives 0, not the -1 that marks an end or a wrap.
      EXPECT_EQ(call(name, addr(4), t[0]), 0) << name;
      EXPECT_EQ(slot(4)[W_VEL_X], 777) << name;
    }
  }
  EXPECT_EQ(call("track_play", addr(4), 12345), 0);
}

}  // namespace

namespace {

TEST(TrackMessage, SecondsAreWholeSecondsOfRecordedBytes) {
  // This test has no fixture, so it sets up the engine memory itself.
  engine_memory_init();
  struct Case {
    int32_t bytes;
    const char* seconds;
  };
  // A second is 30 records, or 720 bytes, and the division drops the rest: 29 records (696 bytes)
  // give 0, 59 records (1416 bytes) give 1, and 524280 / 720 = 728.17 gives 728.
  const Case cases[] = {{24, "0"}, {696, "0"}, {720, "1"}, {1416, "1"}, {1440, "2"}, {524280, "728"}};
  for (const Case& c : cases) {
    std::string message = text_cstr(dispatch_track_message(c.bytes));
    EXPECT_EQ(message, std::string("A ") + c.seconds +
                           " seconds track was successfully recorded!|Use the 'Save Recorded Track As' "
                           "tool to|save it as a new track-type element's aspect")
        << c.bytes;
  }
}

}  // namespace
