// sync.cpp -- the synchronisation message (building and checked parsing)
// and the rules the brain tick applies to shared elements and globals.
#include <string.h>

#include "brain/builtins/motion.h"
#include "brain/tick.h"
#include "net/net.h"
#include "platform/net_enet.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "replay/replay.h"

// Shares the state of elements and globals among the machines of a session, each value having one
// owner. In a tick net_tick_capture saves an element's words, the brain changes them, and
// net_tick_apply either fills the send table (owned here) or puts the saved words back and follows
// the last received record. net_tick_send then packs the send tables into a message, while
// net_message_receive unpacks those of others on the receive thread. NET_LOCK guards what the two
// threads share, such as the records and the countdown. Messages carry no field lengths, so
// building, receiving and applying must walk the flags in the same order.
Net NET;
std::mutex NET_LOCK;

// Positions in the before / send tables.
enum { T_VEL = 0, T_POS = 3, T_SPIN = 6, T_ROT = 9, T_STATUS = 12, T_FRAME = 13, T_WORDS = 14 };

// Does no checking: the callers keep the element in range and BLOCKS.slots set.
static int32_t* net_slot(int32_t element) { return BLOCKS.slots + element * SLOT_WORDS; }

// An element whose only bits are smoothing levels has nothing to transmit, so it stays out of
// messages.
static int32_t takes_part(int32_t flags) { return (flags & ~SYNC_SMOOTHING) != 0; }

// Brings an angle into 0 .. ANGLE_TURN - 1. The remainder takes the sign of a, so -1 gives -1
// first and ANGLE_TURN - 1 after the correction.
static int32_t angle_normal(int32_t a) {
  int32_t r = a % ANGLE_TURN;
  return r < 0 ? r + ANGLE_TURN : r;
}

// Writes the lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02
// 01. get32 is the inverse.
static void put32(uint8_t* p, int32_t value) {
  uint32_t v = (uint32_t)value;
  p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); p[2] = (uint8_t)(v >> 16); p[3] = (uint8_t)(v >> 24);
}
static int32_t get32(const uint8_t* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// The share of an error corrected in one tick: error >> shift, but at
// least one unit for a positive error, so that a copy comes to rest on the
// owner's value (the shift alone leaves errors of 1 .. 2^shift - 1 for
// ever; negative ones already close). In 64 bits: received values are
// anything a peer sends.
static int32_t correction(int64_t error, int32_t shift) {
  // With shift 2 an error of 3 shifts to 0 and is raised to 1, while -3 shifts to -1 by itself.
  int64_t c = error >> shift;
  if (c == 0 && error > 0) c = 1;
  return (int32_t)c;
}

// Adds as unsigned because signed overflow is undefined, and a peer's values can be large enough
// to cause it.
static int32_t add_wrapped(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

// Bytes an element record carries after its index, by the flags.
static int32_t record_bytes(int32_t flags) {
  // Must match what net_message_build writes and net_message_receive reads. Velocity, position and
  // status make 12 + 12 + 1 = 25 bytes, 29 with the index.
  int32_t n = 0;
  if (flags & SYNC_VELOCITY) n += 12;
  if (flags & SYNC_POSITION) n += 12;
  if (flags & SYNC_SPIN) n += 12;
  if (flags & SYNC_ROTATION) n += 12;
  if (flags & (SYNC_STATUS | SYNC_VISIBILITY)) n += 1;
  if (flags & SYNC_FRAME) n += 4;
  return n;
}

// Gives -1 for a project without elements, so loops up to it do not run and every received element
// index is refused. The limit keeps indices inside the tables of MAX_ELEMENTS rows.
static int32_t last_element(void) {
  int32_t n = project_element_count();
  if (n > MAX_ELEMENTS) n = MAX_ELEMENTS;
  return n - 1;
}

// Owner 0 stands for whichever machine is host, so those elements and globals change hands when
// NET.host does.
int32_t net_owned_here(int32_t owner) {
  return owner == NET.machine || (owner == 0 && NET.host);
}

// Layout: 4 bytes of check value, 2 of machine number, the element records, then -1, a count and
// pairs of offset and value for the globals. Returns the bytes used, 0 when not even the head
// fits.
int32_t net_message_build(uint8_t* out, int32_t capacity) {
  if (capacity < 6) return 0;
  put32(out, SETUP.net_check);
  out[4] = (uint8_t)NET.machine;
  out[5] = (uint8_t)(NET.machine >> 8);
  int32_t k = 6;
  int32_t last = last_element();
  for (int32_t i = 0; i <= last; ++i) {
    const int32_t* slot = net_slot(i);
    int32_t flags = slot[W_NET_BITS];
    if (!takes_part(flags) || !net_owned_here(slot[W_OWNER])) continue;
    // A record is written whole or not at all. The first that does not fit ends the element part,
    // and the globals still go in if they find room.
    if (k + 4 + record_bytes(flags) > capacity) break;
    const int32_t* t = NET.send[i];
    put32(out + k, i);
    k += 4;
    const int32_t groups[4][2] = {{SYNC_VELOCITY, T_VEL}, {SYNC_POSITION, T_POS},
                                  {SYNC_SPIN, T_SPIN}, {SYNC_ROTATION, T_ROT}};
    for (const auto& g : groups)
      if (flags & g[0])
        for (int32_t c = 0; c < 3; ++c, k += 4) put32(out + k, t[g[1] + c]);
    if (flags & (SYNC_STATUS | SYNC_VISIBILITY)) out[k++] = (uint8_t)t[T_STATUS];
    if (flags & SYNC_FRAME) {
      put32(out + k, t[T_FRAME]);
      k += 4;
    }
  }
  if (SETUP.net_globals_count > 0 && k + 8 <= capacity) {
    put32(out + k, -1);
    // The number of globals sent is known only after the loop, so its place is kept here and
    // filled in afterwards.
    int32_t count_at = k + 4;
    k += 8;
    int32_t count = 0;
    for (int32_t e = 0; e < SETUP.net_globals_count && k + 8 <= capacity; ++e) {
      int32_t word = SETUP.net_globals[e][0];
      // The upper 16 bits of the word are the owner and the low bits the index of the global. The
      // unsigned shift keeps a large owner number from turning negative.
      if (!net_owned_here((int32_t)((uint32_t)word >> 16))) continue;
      // An entry travels as a byte offset into a table of two-word rows: entry 3 is sent as 24,
      // and the receiver divides by 8 again.
      put32(out + k, e * 8);
      put32(out + k + 4, BLOCKS.globals[word & (GLOBALS_COUNT - 1)]);
      k += 8;
      count++;
    }
    put32(out + count_at, count);
  }
  return k;
}

// Runs on the receive thread and only stores: elements go to NET.records and globals to the second
// column of SETUP.net_globals, from where the tick picks them up. Parsing stops at the first thing
// that does not fit, and what was stored before that stays.
void net_message_receive(const uint8_t* d, int32_t size) {
  if (!d || size < 6 || size > NET_BUFFER || !BLOCKS.slots) return;
  std::lock_guard<std::mutex> g(NET_LOCK);
  // Before this machine's set-up has its own identity and flags, a message
  // cannot be judged (it would report a mismatch that is none); the others
  // send again soon.
  if (!NET.active || !NET.ready) return;
  int32_t sender = d[4] | d[5] << 8;
  if (sender >= NET_MACHINES) return;  // no machine has that number
  // A differing check value is only noted; the message is still read.
  if (get32(d) != SETUP.net_check) NET.mismatch = -1;
  if (NET.activity[sender] < 0x40000000) NET.activity[sender]++;
  // Another machine is using this one's number.
  if (sender == NET.machine) NET.own_number_seen = 1;
  int32_t last = last_element();
  int32_t k = 6;
  while (k + 4 <= size) {
    int32_t index = get32(d + k);
    k += 4;
    if (index == -1) {
      if (k + 4 > size) return;
      int32_t count = get32(d + k);
      k += 4;
      if (count < 0 || count > GLOBALS_COUNT) return;
      for (int32_t n = 0; n < count && k + 8 <= size; ++n, k += 8) {
        int32_t offset = get32(d + k);
        if (offset < 0 || (offset & 7) || offset / 8 >= SETUP.net_globals_count) continue;
        SETUP.net_globals[offset / 8][1] = get32(d + k + 4);
      }
      return;
    }
    // Without a known index the record's length is unknown too, so the rest of the message cannot
    // be read.
    if (index < 0 || index > last) return;
    int32_t flags = net_slot(index)[W_NET_BITS];
    // The length comes from this machine's own flags. Testing it before the first write means a
    // cut-off record never replaces part of a good one.
    if (!takes_part(flags) || k + record_bytes(flags) > size) return;
    int32_t* r = NET.records[index];
    int32_t w = 1;
    for (int32_t group : {SYNC_VELOCITY, SYNC_POSITION, SYNC_SPIN, SYNC_ROTATION})
      if (flags & group)
        for (int32_t c = 0; c < 3; ++c, k += 4) r[w++] = get32(d + k);
    // One byte in the message, but a whole word in the record, so a full record takes 1 + 12 + 1 +
    // 1 = 15 words.
    if (flags & (SYNC_STATUS | SYNC_VISIBILITY)) r[w++] = d[k++];
    if (flags & SYNC_FRAME) {
      r[w++] = get32(d + k);
      k += 4;
    }
    // Word 0 is -1 after a clear and 0 once a record has arrived. It is not reset on use, so the
    // same record is applied every tick until a newer one replaces it.
    r[0] = 0;
  }
}

// Loads the receive column with the present values of globals owned elsewhere. If no message comes
// before net_globals_refresh, that puts back the same value and not an older received one.
void net_tick_globals(void) {
  std::lock_guard<std::mutex> g(NET_LOCK);
  for (int32_t e = 0; e < SETUP.net_globals_count; ++e) {
    int32_t word = SETUP.net_globals[e][0];
    if (!net_owned_here((int32_t)((uint32_t)word >> 16)))
      SETUP.net_globals[e][1] = BLOCKS.globals[word & (GLOBALS_COUNT - 1)];
  }
}

void net_globals_refresh(void) {
  if (!NET.active || TICK.delay > 0) return;
  std::lock_guard<std::mutex> g(NET_LOCK);
  for (int32_t e = 0; e < SETUP.net_globals_count; ++e) {
    int32_t word = SETUP.net_globals[e][0];
    if (!net_owned_here((int32_t)((uint32_t)word >> 16)))
      BLOCKS.globals[word & (GLOBALS_COUNT - 1)] = replay_value(RV_NET, SETUP.net_globals[e][1]);
  }
}

// The synchronised words of a slot in table order.
static void words_read(const int32_t* slot, int32_t* t) {
  for (int32_t c = 0; c < 3; ++c) {
    t[T_VEL + c] = slot[W_VEL_X + c];
    t[T_POS + c] = slot[W_POS_X + c];
    t[T_SPIN + c] = slot[W_SPIN_X + c];
    t[T_ROT + c] = slot[W_ROT_X + c];
  }
  t[T_STATUS] = slot[W_STATUS];
  t[T_FRAME] = slot[W_INSTANCE];
}

// The distance from the first instance in steps of 64: 128 past it is frame 2. The index is what
// travels, and the receiver adds it to its own first instance.
static int32_t frame_index(const int32_t* slot) {
  return (int32_t)(((uint32_t)slot[W_INSTANCE] - (uint32_t)slot[W_FIRST_INSTANCE])) / 64;
}

// Must run before the brain changes the element in this tick, since net_tick_apply takes its
// differences from these words and restores them. T_FRAME holds the raw instance here, but a frame
// index in the send table.
void net_tick_capture(int32_t element) {
  if (element < 0 || element >= MAX_ELEMENTS) return;
  words_read(net_slot(element), NET.before[element]);
}

// Owned here: the send tables from this tick's values.
static void apply_owned(int32_t* slot, const int32_t* b, int32_t* t) {
  for (int32_t c = 0; c < 3; ++c) {
    // The velocity sent is the distance really moved in this tick, not the slot's velocity word,
    // so a position set directly by the brain is included.
    t[T_VEL + c] = slot[W_POS_X + c] - b[T_POS + c];
    t[T_POS + c] = slot[W_POS_X + c];
    // Rotations on either side of zero differ by almost a whole turn, hence the wrap.
    t[T_SPIN + c] = motion_wrap(slot[W_ROT_X + c] - b[T_ROT + c]);
    t[T_ROT + c] = slot[W_ROT_X + c];
  }
  t[T_STATUS] = slot[W_STATUS] & 0xFF;
  t[T_FRAME] = frame_index(slot);
}

// Puts the element where a received record says, when it comes back on or
// into view: position and rotation taken as they are, motion stopped,
// first animation frame.
static void snap(int32_t* slot, int32_t flags, const int32_t* rpos, const int32_t* rrot) {
  for (int32_t c = 0; c < 3; ++c) {
    if (flags & SYNC_POSITION) {
      slot[W_POS_X + c] = rpos[c];
      slot[W_VEL_X + c] = 0;
    }
    if (flags & SYNC_ROTATION) {
      slot[W_ROT_X + c] = angle_normal(rrot[c]);
      slot[W_SPIN_X + c] = 0;
    }
  }
  slot[W_INSTANCE] = slot[W_FIRST_INSTANCE];
  slot[W_ANIM_ACC] = 0;
}

// Owned elsewhere: the brain's changes undone, then the received record.
static void apply_remote(int32_t element, int32_t* slot, int32_t flags, const int32_t* b) {
  const int32_t moves = SYNC_VELOCITY | SYNC_POSITION, turns = SYNC_SPIN | SYNC_ROTATION;
  for (int32_t c = 0; c < 3; ++c) {
    if (flags & moves) {
      slot[W_VEL_X + c] = b[T_VEL + c];
      slot[W_POS_X + c] = b[T_POS + c];
    }
    if (flags & turns) {
      slot[W_SPIN_X + c] = b[T_SPIN + c];
      slot[W_ROT_X + c] = b[T_ROT + c];
    }
  }
  // Only the synchronised bit goes back to its old value; the brain's changes to other status bits
  // stay.
  if (flags & SYNC_STATUS) slot[W_STATUS] = (slot[W_STATUS] & ~STATUS_ON) | (b[T_STATUS] & STATUS_ON);
  if (flags & SYNC_VISIBILITY)
    slot[W_STATUS] = (slot[W_STATUS] & ~STATUS_SHOWN) | (b[T_STATUS] & STATUS_SHOWN);
  if (flags & SYNC_FRAME) slot[W_INSTANCE] = b[T_FRAME];

  int32_t r[NET_RECORD_WORDS];
  {
    // Copies the record under the lock, so the receive thread cannot change it halfway through the
    // work below.
    std::lock_guard<std::mutex> g(NET_LOCK);
    memcpy(r, NET.records[element], sizeof r);
  }
  replay_net_record(element, r);  // what arrived from the others, recorded or replayed
  // Until a first record arrives the synchronised words simply keep their values from before the
  // brain ran. The test follows the replay call because that may fill r.
  if (r[0] != 0) return;  // nothing received yet
  int32_t w = 1;
  const int32_t *rvel = 0, *rpos = 0, *rspin = 0, *rrot = 0;
  if (flags & SYNC_VELOCITY) { rvel = r + w; w += 3; }
  if (flags & SYNC_POSITION) { rpos = r + w; w += 3; }
  if (flags & SYNC_SPIN) { rspin = r + w; w += 3; }
  if (flags & SYNC_ROTATION) { rrot = r + w; w += 3; }
  int32_t rstatus = (flags & (SYNC_STATUS | SYNC_VISIBILITY)) ? r[w++] : 0;
  int32_t rframe = (flags & SYNC_FRAME) ? r[w++] : 0;
  // Smoothing level 0 gives shift 1, half the error per tick, and level 1 a quarter: an error of
  // 40 is corrected by 20 or by 10.
  int32_t s = (flags & SYNC_POSITION_SMOOTH) >> 2, q = (flags & SYNC_ROTATION_SMOOTH) >> 6;
  for (int32_t c = 0; c < 3; ++c) {
    if (rvel) slot[W_VEL_X + c] = rvel[c];
    // The correction is added to the velocity, and the last loop moves by it. At position 100 with
    // a received 106 and velocity 10, level 0 gives 10 + 3 and the element moves to 113.
    if (rpos) slot[W_VEL_X + c] = add_wrapped(slot[W_VEL_X + c],
                                              correction((int64_t)rpos[c] - slot[W_POS_X + c], s + 1));
    if (rspin) slot[W_SPIN_X + c] = rspin[c];
    if (rrot) {
      int32_t turn = (int32_t)((uint32_t)rrot[c] - (uint32_t)slot[W_ROT_X + c]);
      slot[W_SPIN_X + c] = add_wrapped(slot[W_SPIN_X + c], correction(motion_wrap(turn), q + 1));
    }
  }
  if (flags & SYNC_STATUS) {
    // Compared before the bit is copied, or the change from off to on would never be seen. With
    // position synchronised snap also clears the velocity, so the last loop leaves the element
    // exactly where the record says.
    if ((rstatus & STATUS_ON) && !(slot[W_STATUS] & STATUS_ON)) snap(slot, flags, rpos, rrot);
    slot[W_STATUS] = (slot[W_STATUS] & ~STATUS_ON) | (rstatus & STATUS_ON);
  }
  if (flags & SYNC_VISIBILITY) {
    if ((rstatus & STATUS_SHOWN) && !(slot[W_STATUS] & STATUS_SHOWN)) snap(slot, flags, rpos, rrot);
    slot[W_STATUS] = (slot[W_STATUS] & ~STATUS_SHOWN) | (rstatus & STATUS_SHOWN);
  }
  // Comes after snap, so a valid received frame wins over the first frame. One out of range is
  // ignored.
  if ((flags & SYNC_FRAME) && rframe >= 0 && rframe < slot[W_FRAMES])
    slot[W_INSTANCE] = slot[W_FIRST_INSTANCE] + rframe * 64;
  for (int32_t c = 0; c < 3; ++c) {
    if (flags & moves) slot[W_POS_X + c] = add_wrapped(slot[W_POS_X + c], slot[W_VEL_X + c]);
    if (flags & turns) slot[W_ROT_X + c] = angle_normal(add_wrapped(slot[W_ROT_X + c], slot[W_SPIN_X + c]));
  }
}

void net_tick_apply(int32_t element) {
  if (element < 0 || element >= MAX_ELEMENTS) return;
  int32_t* slot = net_slot(element);
  int32_t flags = slot[W_NET_BITS];
  if (!takes_part(flags)) return;
  if (net_owned_here(slot[W_OWNER])) apply_owned(slot, NET.before[element], NET.send[element]);
  else apply_remote(element, slot, flags, NET.before[element]);
}

void net_tick_send(void) {
  if (!NET.active || !NET.session) return;
  int32_t go;
  {
    std::lock_guard<std::mutex> g(NET_LOCK);
    NET.ready = 1;  // the run's set-up is done: from now on messages count
    // The mark is dropped regularly, so it lasts only while differing messages keep arriving.
    if (TICK.count % 64 == 0) NET.mismatch = 0;
    if (TICK.count % 128 == 0) {
      int32_t heard = 0;
      for (int32_t m = 0; m < NET_MACHINES; ++m) {
        // Halving lets a silent machine fade out: a count of 5 is heard, then 2 is heard, then 1
        // is not.
        if (NET.activity[m] > 1) heard++;
        NET.activity[m] /= 2;
      }
      NET.active_machines = heard;
    }
    // Sends every NET_SEND_EVERY ticks, or on the next tick when the receive thread has set the
    // countdown to 0 after hearing from enough machines.
    go = --NET.countdown <= 0;
    if (go) {
      NET.countdown = NET_SEND_EVERY;
      NET.since_send = 0;
    }
  }
  if (!go) return;
  static uint8_t message[NET_BUFFER];
  // Built and sent outside the lock, so the receive thread does not wait for it.
  int32_t n = net_message_build(message, NET_BUFFER);
  netsession_send_all(NET.session, message, n);
}

// Fills the send tables from the slots, so that a message built before the first net_tick_apply
// carries present values, and forgets all received records. While TICK.delay is above 0
// net_globals_refresh does nothing.
void net_delay_reset(void) {
  TICK.delay = 3;
  TICK.network = NET.active ? 1 : 0;
  if (!BLOCKS.slots) return;
  for (int32_t i = 0; i < MAX_ELEMENTS; ++i) {
    const int32_t* slot = net_slot(i);
    words_read(slot, NET.send[i]);
    // words_read left the raw status and instance here; the send table needs the low byte and the
    // frame index.
    NET.send[i][T_STATUS] = slot[W_STATUS] & 0xFF;
    NET.send[i][T_FRAME] = frame_index(slot);
  }
  std::lock_guard<std::mutex> g(NET_LOCK);
  memset(NET.records, 0xFF, sizeof NET.records);
}
