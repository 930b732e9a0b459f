// sync_test.cpp -- the synchronisation message and the tick rules on real
// slots, without a network: messages are written byte by byte here and
// handed to the receiver as the receive thread would.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "brain/builtins/builtins.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "net/net.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"

namespace {

int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }
int32_t addr(int32_t i) { return (int32_t)(uintptr_t)slot(i); }

// A message as a peer writes it.
struct Msg {
  std::vector<uint8_t> b;
  Msg(int32_t identity, int32_t machine) {
    i32(identity);
    b.push_back((uint8_t)machine);
    b.push_back((uint8_t)(machine >> 8));
  }
  Msg& i32(int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back((uint8_t)((uint32_t)v >> (8 * k)));
    return *this;
  }
  Msg& i8(int32_t v) {
    b.push_back((uint8_t)v);
    return *this;
  }
  Msg& xyz(int32_t x, int32_t y, int32_t z) { return i32(x).i32(y).i32(z); }
  void deliver() { net_message_receive(b.data(), (int32_t)b.size()); }
};

int32_t get32(const uint8_t* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// One tick of the sync rules for element e with a brain that does `brain`.
template <typename F>
void tick_element(int32_t e, F brain) {
  net_tick_capture(e);
  brain(slot(e));
  net_tick_apply(e);
}

class Sync : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_memory_init();
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    memset(BLOCKS.globals, 0, GLOBALS_COUNT * 4);
    PROJECT.last = 3;  // elements 0..3
    SETUP.net_globals_count = 0;
    SETUP.net_check = 1234;
    net_state_clear();
    NET.active = -1;
    NET.ready = 1;  // as after the run's set-up
    NET.host = 0;
    NET.machine = 1;
    net_delay_reset();
    TICK.delay = 0;
  }
  void TearDown() override {
    NET.active = 0;
    NET.host = 0;
    NET.machine = 0;
    TICK.network = 0;
  }
};

TEST_F(Sync, PositionErrorIsCorrectedByTheSmoothnessShift) {
  // Remote element 2 (owner 0, this machine 1 is not the host) takes its
  // position from the record; the error shrinks by 1/2^(s+1) per tick.
  const struct { int32_t s, correction; } cases[] = {{0, 800}, {1, 400}, {2, 200}, {3, 100}};
  for (const auto& c : cases) {
    SetUp();
    slot(2)[W_NET_BITS] = SYNC_POSITION | (c.s << 2);
    slot(2)[W_POS_X] = 1000;
    Msg(1234, 0).i32(2).xyz(2600, 1000, -600).deliver();
    tick_element(2, [](int32_t* s) { s[W_POS_X] += 5000; });  // the local brain's move is undone
    EXPECT_EQ(slot(2)[W_VEL_X], c.correction) << "s=" << c.s;
    EXPECT_EQ(slot(2)[W_POS_X], 1000 + c.correction) << "s=" << c.s;
    EXPECT_EQ(slot(2)[W_POS_Y], 0 + (1000 >> (c.s + 1))) << "s=" << c.s;
    EXPECT_EQ(slot(2)[W_POS_Z], 0 + (-600 >> (c.s + 1))) << "s=" << c.s;
  }
  // The copy comes to rest on the record: errors below 2^(s+1) close too.
  const struct { int32_t s, error, ticks; } rest[] = {{0, 1, 1}, {0, 3, 3}, {3, 15, 15}, {3, -15, 15}};
  for (const auto& c : rest) {
    SetUp();
    slot(2)[W_NET_BITS] = SYNC_POSITION | (c.s << 2);
    Msg(1234, 0).i32(2).xyz(c.error, 0, 0).deliver();
    int32_t ticks = 0;
    while (slot(2)[W_POS_X] != c.error && ticks < 100) {
      tick_element(2, [](int32_t*) {});
      slot(2)[W_VEL_X] = 0;  // position alone travels: nothing keeps the last tick's speed
      ticks++;
    }
    EXPECT_EQ(slot(2)[W_POS_X], c.error) << "s=" << c.s << " error " << c.error;
    EXPECT_EQ(ticks, c.ticks) << "s=" << c.s << " error " << c.error;
  }
}

TEST_F(Sync, RemoteElementFollowsRecordAndSnapsBackFromLocalBrain) {
  slot(1)[W_NET_BITS] = SYNC_VELOCITY | SYNC_SPIN | SYNC_ROTATION | (3 << 6);
  slot(1)[W_ROT_Y] = 184000;
  // Nothing received yet: the brain's changes are undone and nothing moves.
  tick_element(1, [](int32_t* s) { s[W_VEL_X] = 77; s[W_ROT_Y] = 5; s[W_SPIN_Z] = 9; });
  EXPECT_EQ(slot(1)[W_VEL_X], 0);
  EXPECT_EQ(slot(1)[W_ROT_Y], 184000);
  EXPECT_EQ(slot(1)[W_SPIN_Z], 0);
  // Received: velocity 10,20,30; spin 1,2,3; rotation y 16 past a full turn
  // from 184000 (wrapped difference +336, >> 4 = 21).
  Msg(1234, 0).i32(1).xyz(10, 20, 30).xyz(1, 2, 3).xyz(0, 16, 0).deliver();
  for (int t = 1; t <= 2; ++t) {  // the record stays in use on later ticks
    int32_t pos_before = slot(1)[W_POS_X];
    tick_element(1, [](int32_t* s) { s[W_VEL_X] = -999; });
    EXPECT_EQ(slot(1)[W_VEL_X], 10) << t;
    EXPECT_EQ(slot(1)[W_POS_X], pos_before + 10) << t;
  }
  EXPECT_EQ(slot(1)[W_POS_Z], 60);
  // Tick 1: spin 2 + 336 >> 4 = 23 -> 184023; tick 2: 2 + 313 >> 4 = 21.
  EXPECT_EQ(slot(1)[W_SPIN_Y], 21);
  EXPECT_EQ(slot(1)[W_ROT_Y], 184044);
  EXPECT_EQ(slot(1)[W_ROT_X], 1);  // tick 2: spin 1 + (-1 >> 4) = 0
}

TEST_F(Sync, StatusVisibilityAndFrame) {
  static uint8_t instances[64 * 8];
  int32_t first = (int32_t)(uintptr_t)instances;
  struct Case {
    const char* what;
    int32_t flags, status_here, received_status, frame;
    int32_t status_after, pos_after, instance_after;
  };
  // The brain flips bits 0 and 6 and moves two frames on; only what travels
  // is undone.
  const Case cases[] = {
      {"switched on at the received place", SYNC_STATUS | SYNC_POSITION | SYNC_FRAME, 0,
       STATUS_ON, 2, STATUS_ON | STATUS_SHOWN, 4096, first + 2 * 64},
      {"switched off", SYNC_STATUS | SYNC_POSITION, STATUS_ON | STATUS_SHOWN, 0, 0, 0,
       100 + ((4096 - 100) >> 1), first + 3 * 64},
      {"shown at the received place", SYNC_VISIBILITY | SYNC_POSITION, STATUS_ON, STATUS_SHOWN, 0,
       STATUS_SHOWN, 4096, first},
      {"last frame is taken", SYNC_FRAME, STATUS_ON, 0, 3, STATUS_SHOWN, 100, first + 3 * 64},
      {"frame past the last is ignored", SYNC_FRAME, STATUS_ON, 0, 4, STATUS_SHOWN, 100, first + 64},
      {"negative frame is ignored", SYNC_FRAME, STATUS_ON, 0, -1, STATUS_SHOWN, 100, first + 64},
  };
  for (const Case& c : cases) {
    SetUp();
    int32_t* s = slot(3);
    s[W_NET_BITS] = c.flags;
    s[W_STATUS] = c.status_here;
    s[W_POS_X] = 100;
    s[W_FIRST_INSTANCE] = first;
    s[W_INSTANCE] = first + 64;
    s[W_FRAMES] = 4;
    Msg m(1234, 0);
    m.i32(3);
    if (c.flags & SYNC_POSITION) m.xyz(4096, 0, 0);
    if (c.flags & (SYNC_STATUS | SYNC_VISIBILITY)) m.i8(c.received_status);
    if (c.flags & SYNC_FRAME) m.i32(c.frame);
    m.deliver();
    tick_element(3, [](int32_t* s) { s[W_STATUS] ^= STATUS_ON | STATUS_SHOWN; s[W_INSTANCE] += 128; });
    EXPECT_EQ(s[W_STATUS], c.status_after) << c.what;
    EXPECT_EQ(s[W_POS_X], c.pos_after) << c.what;
    EXPECT_EQ(s[W_INSTANCE], c.instance_after) << c.what;
  }
}

TEST_F(Sync, OwnedHereFillsSendTablesAndMessage) {
  NET.machine = 2;
  slot(0)[W_NET_BITS] = SYNC_POSITION;                       // owner 0, not ours (not host)
  slot(1)[W_NET_BITS] = SYNC_VELOCITY | SYNC_ROTATION | SYNC_STATUS | SYNC_FRAME;
  slot(1)[W_OWNER] = 2;
  slot(2)[W_NET_BITS] = SYNC_POSITION_SMOOTH;                 // smoothing only: takes no part
  slot(2)[W_OWNER] = 2;
  slot(3)[W_NET_BITS] = SYNC_SPIN;
  slot(3)[W_OWNER] = 2;
  slot(3)[W_ROT_Z] = 184300;
  slot(1)[W_STATUS] = STATUS_ON | STATUS_SHOWN | STATUS_BOX;
  slot(1)[W_FIRST_INSTANCE] = 0x1000;
  slot(1)[W_INSTANCE] = 0x1000 + 3 * 64;
  tick_element(1, [](int32_t* s) { s[W_POS_X] += 7; s[W_POS_Z] -= 3; s[W_ROT_Y] = 90; });
  tick_element(3, [](int32_t* s) { s[W_ROT_Z] = 40; });  // across the full turn: +60
  uint8_t out[NET_BUFFER];
  int32_t n = net_message_build(out, sizeof out);
  // 6 header + element 1 (4 + 12 + 12 + 1 + 4) + element 3 (4 + 12)
  ASSERT_EQ(n, 6 + 33 + 16);
  EXPECT_EQ(get32(out), 1234);
  EXPECT_EQ(out[4] | out[5] << 8, 2);
  const int32_t expect_words[] = {1, 7, 0, -3, 0, 90, 0};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(get32(out + 6 + 4 * k), expect_words[k]) << k;
  EXPECT_EQ(out[6 + 28], (STATUS_ON | STATUS_SHOWN | STATUS_BOX) & 0xFF);
  EXPECT_EQ(get32(out + 6 + 29), 3);
  EXPECT_EQ(get32(out + 39), 3);
  EXPECT_EQ(get32(out + 39 + 12), 60);
  // The host also sends the owner-0 elements.
  NET.host = -1;
  EXPECT_EQ(net_message_build(out, sizeof out), 6 + 33 + 16 + 16);
}

TEST_F(Sync, MalformedMessagesChangeNothingTheyShouldNot) {
  slot(0)[W_NET_BITS] = SYNC_POSITION;
  slot(1)[W_NET_BITS] = SYNC_SMOOTHING;  // does not take part here
  slot(2)[W_NET_BITS] = SYNC_POSITION;
  SETUP.net_globals_count = 2;
  SETUP.net_globals[0][0] = 5;
  SETUP.net_globals[1][0] = 6;
  SETUP.net_globals[0][1] = SETUP.net_globals[1][1] = 0;
  struct Case {
    const char* what;
    Msg msg;
    int32_t fresh0, fresh2, global0, global1;
  };
  std::vector<Case> cases = {
      {"too short for a header", Msg(1234, 0), -1, -1, 0, 0},
      {"record of element 0, then one cut short", Msg(1234, 0).i32(0).xyz(1, 2, 3).i32(2).i32(9), 0,
       -1, 0, 0},
      {"index above the last element", Msg(1234, 0).i32(4).xyz(1, 2, 3), -1, -1, 0, 0},
      {"negative index", Msg(1234, 0).i32(-7).xyz(1, 2, 3), -1, -1, 0, 0},
      {"element not taking part cuts the rest", Msg(1234, 0).i32(1).i32(2).xyz(1, 2, 3), -1, -1, 0, 0},
      {"unknown sender number", Msg(1234, 101).i32(0).xyz(1, 2, 3), -1, -1, 0, 0},
      {"global count above 2048", Msg(1234, 0).i32(-1).i32(2049).i32(0).i32(5), -1, -1, 0, 0},
      {"global offsets misaligned or outside the list",
       Msg(1234, 0).i32(-1).i32(4).i32(4).i32(5).i32(16).i32(5).i32(-8).i32(5).i32(8).i32(42), -1,
       -1, 0, 42},
      {"global count beyond the bytes present", Msg(1234, 0).i32(-1).i32(3).i32(0).i32(11), -1, -1,
       11, 0},
  };
  cases[0].msg.b.resize(5);
  for (Case& c : cases) {
    memset(NET.records, 0xFF, sizeof NET.records);
    SETUP.net_globals[0][1] = SETUP.net_globals[1][1] = 0;
    c.msg.deliver();
    EXPECT_EQ(NET.records[0][0], c.fresh0) << c.what;
    EXPECT_EQ(NET.records[2][0], c.fresh2) << c.what;
    EXPECT_EQ(NET.records[1][0], -1) << c.what;
    EXPECT_EQ(NET.records[3][0], -1) << c.what;
    EXPECT_EQ(SETUP.net_globals[0][1], c.global0) << c.what;
    EXPECT_EQ(SETUP.net_globals[1][1], c.global1) << c.what;
  }
  // A message larger than the receive buffer is dropped whole.
  Msg big(1234, 0);
  big.i32(0).xyz(1, 2, 3);
  big.b.resize(NET_BUFFER + 1);
  memset(NET.records, 0xFF, sizeof NET.records);
  big.deliver();
  EXPECT_EQ(NET.records[0][0], -1);
  // Before this machine's set-up is done (its identity still unknown):
  // ignored, and no mismatch is reported.
  NET.ready = 0;
  Msg(99, 0).i32(0).xyz(1, 2, 3).deliver();
  EXPECT_EQ(NET.records[0][0], -1);
  EXPECT_EQ(NET.mismatch, 0);
  // Not in network mode: ignored.
  NET.ready = 1;
  NET.active = 0;
  Msg(1234, 0).i32(0).xyz(1, 2, 3).deliver();
  EXPECT_EQ(NET.records[0][0], -1);
}

TEST_F(Sync, MismatchActivityAndMachineBuiltins) {
  auto call = [](const char* name, int32_t a1 = 0) {
    int32_t row = builtin_find(name, (int32_t)strlen(name));
    EXPECT_GE(row, 0) << name;
    return row < 0 ? 0 : BUILTINS[row].handler(slot(0), a1, 0, 0, 0, 0);
  };
  EXPECT_EQ(call("network_mode"), -1);
  EXPECT_EQ(call("host"), 0);
  EXPECT_EQ(call("network_mismatch"), 0);
  Msg(1234, 7).deliver();
  EXPECT_EQ(call("network_mismatch"), 0);
  Msg(999, 7).deliver();  // another sync configuration
  EXPECT_EQ(call("network_mismatch"), -1);
  EXPECT_EQ(call("machine_status", 7), 2);
  EXPECT_EQ(call("machine_status", 8), 0);
  EXPECT_EQ(call("machine_status", 1), 1);  // our own number, heard from nobody else
  Msg(1234, 1).deliver();
  EXPECT_EQ(call("machine_status", 1), 2);
  const struct { int32_t set, result; } numbers[] = {{150, 100}, {100, 100}, {0, 0}, {42, 42}, {-3, 0}};
  for (const auto& c : numbers) {
    call("machine_number_set", c.set);
    EXPECT_EQ(call("machine_number"), c.result) << c.set;
  }
  slot(2)[W_OWNER] = 5;
  EXPECT_EQ(call("machine_element", addr(2)), 5);
}

TEST_F(Sync, GlobalsWithOwners) {
  // Entries: global 10 owner 0, global 11 owner 1 (this machine), global 12 owner 3.
  SETUP.net_globals_count = 3;
  SETUP.net_globals[0][0] = 10;
  SETUP.net_globals[1][0] = 1 << 16 | 11;
  SETUP.net_globals[2][0] = 3 << 16 | 12;
  BLOCKS.globals[10] = 100;
  BLOCKS.globals[11] = 111;
  BLOCKS.globals[12] = 122;
  net_tick_globals();  // owned elsewhere: entries take the current values
  EXPECT_EQ(SETUP.net_globals[0][1], 100);
  EXPECT_EQ(SETUP.net_globals[1][1], 0);
  EXPECT_EQ(SETUP.net_globals[2][1], 122);
  Msg(1234, 3).i32(-1).i32(3).i32(0).i32(-5).i32(8).i32(-6).i32(16).i32(-7).deliver();
  BLOCKS.globals[12] = 1;  // a local brain writes a global owned elsewhere ...
  int32_t row = builtin_find("global_set", 10);
  ASSERT_GE(row, 0);
  TICK.network = 1;
  BUILTINS[row].handler(slot(0), 11, 999, 0, 0, 0);  // ... and any global_set enforces the entries
  EXPECT_EQ(BLOCKS.globals[10], -5);
  EXPECT_EQ(BLOCKS.globals[11], 999);
  EXPECT_EQ(BLOCKS.globals[12], -7);
  // What this machine sends: only its own global 11 (entry 1, offset 8).
  uint8_t out[NET_BUFFER];
  int32_t n = net_message_build(out, sizeof out);
  ASSERT_EQ(n, 6 + 8 + 8);
  EXPECT_EQ(get32(out + 6), -1);
  EXPECT_EQ(get32(out + 10), 1);
  EXPECT_EQ(get32(out + 14), 8);
  EXPECT_EQ(get32(out + 18), 999);
  // The host sends owner-0 globals too.
  NET.host = -1;
  n = net_message_build(out, sizeof out);
  EXPECT_EQ(get32(out + 10), 2);
  EXPECT_EQ(get32(out + 14), 0);
  EXPECT_EQ(get32(out + 18), -5);
}

TEST_F(Sync, RandomMessagesStayInsideTheirRecords) {
  // Seeded random messages, some built around valid records: whatever
  // arrives, only taking-part elements get records, records stay within
  // their 15 words and only listed global entries change.
  PROJECT.last = 5;
  const int32_t flags[6] = {0x7FF, SYNC_SMOOTHING, SYNC_FRAME, SYNC_POSITION | SYNC_STATUS, 0, 0x733};
  for (int i = 0; i < 6; ++i) slot(i)[W_NET_BITS] = flags[i];
  SETUP.net_globals_count = 3;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  static int32_t guard_records[MAX_ELEMENTS][NET_RECORD_WORDS];
  for (int round = 0; round < 3000; ++round) {
    memset(NET.records, 0xFF, sizeof NET.records);
    for (int e = 3; e < GLOBALS_COUNT; ++e) SETUP.net_globals[e][1] = 0x5A5A5A5A;
    Msg m(1234, (int32_t)(next() % 120));
    int32_t items = (int32_t)(next() % 6);
    for (int k = 0; k < items; ++k) {
      switch (next() % 4) {
        case 0: m.i32((int32_t)(next() % 8)); break;               // element index, maybe valid
        case 1: m.i32(-1).i32((int32_t)(next() % 4000) - 100); break;  // globals with any count
        case 2: m.i32((int32_t)(next() % 64) * 4 - 16).i32((int32_t)next()); break;
        default: m.i8((int32_t)next()); break;
      }
    }
    for (uint32_t k = next() % 40; k > 0; --k) m.i8((int32_t)next());
    m.deliver();
    memcpy(guard_records, NET.records, sizeof guard_records);
    for (int e = 0; e < MAX_ELEMENTS; ++e) {
      bool may = e <= 5 && (flags[e] & ~SYNC_SMOOTHING);
      if (!may) {
        for (int w = 0; w < NET_RECORD_WORDS; ++w) ASSERT_EQ(guard_records[e][w], -1) << round << " " << e;
      } else if (guard_records[e][0] == -1) {
        for (int w = 1; w < NET_RECORD_WORDS; ++w) ASSERT_EQ(guard_records[e][w], -1) << round << " " << e;
      }
    }
    for (int e = 3; e < GLOBALS_COUNT; ++e) ASSERT_EQ(SETUP.net_globals[e][1], 0x5A5A5A5A) << round;
  }
}

}  // namespace
