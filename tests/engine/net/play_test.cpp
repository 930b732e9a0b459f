// play_test.cpp -- two machines in one process over loopback: the engine's
// own session with its receive thread hosts, a second session plays the
// other machine. Records travel both ways through the brain tick.
#include <gtest/gtest.h>
#include <enet/enet.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "brain/tick.h"
#include "core/engine.h"
#include "net/net.h"
#include "platform/net_enet.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"

namespace {

int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }

std::vector<uint8_t> message(int32_t identity, int32_t machine, int32_t element,
                             int32_t x, int32_t y, int32_t z) {
  std::vector<uint8_t> b;
  auto i32 = [&](int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back((uint8_t)((uint32_t)v >> (8 * k)));
  };
  i32(identity);
  b.push_back((uint8_t)machine);
  b.push_back(0);
  i32(element);
  i32(x);
  i32(y);
  i32(z);
  return b;
}

int32_t get32(const uint8_t* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// Waits (bounded) until the condition holds.
template <typename F>
bool eventually(F condition, int32_t ms = 3000) {
  uint32_t start = enet_time_get();
  while ((int32_t)(enet_time_get() - start) < ms) {
    if (condition()) return true;
    usleep(2000);
  }
  return condition();
}

bool notice_seen(const char* line) {
  std::lock_guard<std::mutex> g(NET_LOCK);
  for (int32_t i = 0; i < NET_NOTICES && i < NET.notice_count; ++i)
    if (strcmp(NET.notices[i], line) == 0) return true;
  return false;
}

bool record_fresh(int32_t element) {
  std::lock_guard<std::mutex> g(NET_LOCK);
  return NET.records[element][0] == 0;
}

class Play : public ::testing::Test {
 protected:
  void TearDown() override {
    net_session_close();  // the receive thread ends even when a check failed
    NET.machine = 0;
  }
};

TEST_F(Play, HostAndPeerExchangeRecordsThroughTheTick) {
  engine_memory_init();
  memset(BLOCKS.slots, 0, BLOCK_SLOTS);
  PROJECT.last = 1;
  slot(0)[W_NET_BITS] = SYNC_POSITION;  // owner 0: the host's, sent from here
  slot(1)[W_NET_BITS] = SYNC_POSITION;
  slot(1)[W_OWNER] = 1;                 // the peer's
  slot(0)[W_POS_X] = 700;
  SETUP.net_globals_count = 0;
  SETUP.net_check = 2;

  NetSession* own = netsession_host("127.0.0.1", 0, "unknown", 8);
  ASSERT_NE(own, nullptr);
  NET.machine = 0;
  net_session_start(own, 1);
  net_delay_reset();
  {
    std::lock_guard<std::mutex> g(NET_LOCK);
    NET.ready = 1;  // as after the run's set-up and first send
  }
  EXPECT_EQ(TICK.network, 1);
  EXPECT_EQ(SETUP.network_active, -1);

  NetSession* peer = netsession_join("127.0.0.1", netsession_port(own), "peer", 3000);
  ASSERT_NE(peer, nullptr);
  EXPECT_TRUE(eventually([] { return notice_seen("\"peer\" has joined\r\n"); }));

  std::vector<uint8_t> m = message(2, 1, 1, 8000, 0, 0);
  ASSERT_TRUE(netsession_send_all(peer, m.data(), (int32_t)m.size()));
  ASSERT_TRUE(eventually([] { return record_fresh(1); }));

  // The first three ticks after set-up do not synchronise.
  TICK.count = 1;
  for (int t = 0; t < 3; ++t) brain_tick();
  EXPECT_EQ(slot(1)[W_POS_X], 0);
  brain_tick();  // fourth tick: the error of 8000 shrinks by half
  EXPECT_EQ(slot(1)[W_POS_X], 4000);
  EXPECT_EQ(slot(1)[W_VEL_X], 4000);

  // The engine has sent its own element to the peer.
  bool got = false;
  uint32_t start = enet_time_get();
  while (!got && enet_time_get() - start < 3000) {
    NetEvent ev;
    if (!netsession_poll(peer, 20, &ev) || ev.kind != NETEVENT_DATA) continue;
    ASSERT_EQ(ev.size, 6 + 16);
    EXPECT_EQ(ev.player, 1);
    EXPECT_EQ(get32(ev.data), 2);
    EXPECT_EQ(ev.data[4] | ev.data[5] << 8, 0);
    EXPECT_EQ(get32(ev.data + 10), 700);
    got = true;
  }
  EXPECT_TRUE(got);

  // A peer with another configuration raises the mismatch flag.
  m = message(3, 1, 1, 8000, 0, 0);
  ASSERT_TRUE(netsession_send_all(peer, m.data(), (int32_t)m.size()));
  EXPECT_TRUE(eventually([] {
    std::lock_guard<std::mutex> g(NET_LOCK);
    return NET.mismatch == -1;
  }));

  netsession_close(peer);
  EXPECT_TRUE(eventually([] { return notice_seen("\"peer\" has left\r\n"); }));
  net_session_close();
  EXPECT_EQ(NET.active, 0);
  EXPECT_EQ(TICK.network, 0);
  EXPECT_EQ(NET.session, nullptr);
}

// Data messages that reach a session within ms.
int32_t messages_within(NetSession* s, int32_t ms) {
  int32_t n = 0;
  uint32_t start = enet_time_get();
  while ((int32_t)(enet_time_get() - start) < ms) {
    NetEvent ev;
    if (netsession_poll(s, 10, &ev) && ev.kind == NETEVENT_DATA) n++;
  }
  return n;
}

TEST_F(Play, SendsEveryNinetyTicksOrWhenTheOthersHaveSpoken) {
  engine_memory_init();
  memset(BLOCKS.slots, 0, BLOCK_SLOTS);
  PROJECT.last = 0;
  slot(0)[W_NET_BITS] = SYNC_POSITION;
  SETUP.net_globals_count = 0;
  NetSession* own = netsession_host("127.0.0.1", 0, "unknown", 8);
  ASSERT_NE(own, nullptr);
  net_session_start(own, 1);
  net_delay_reset();
  NetSession* peer = netsession_join("127.0.0.1", netsession_port(own), "peer", 3000);
  ASSERT_NE(peer, nullptr);
  ASSERT_TRUE(eventually([] { return notice_seen("\"peer\" has joined\r\n"); }));
  TICK.count = 1;
  // The first tick sends, then one every 90 ticks.
  brain_tick();
  EXPECT_EQ(messages_within(peer, 150), 1);
  for (int t = 0; t < 89; ++t) brain_tick();
  EXPECT_EQ(messages_within(peer, 150), 0);
  brain_tick();
  EXPECT_EQ(messages_within(peer, 150), 1);
  // A message from the only other machine brings the next send forward.
  std::vector<uint8_t> m = message(SETUP.net_check, 1, 0, 1, 2, 3);
  ASSERT_TRUE(netsession_send_all(peer, m.data(), (int32_t)m.size()));
  ASSERT_TRUE(eventually([] {
    std::lock_guard<std::mutex> g(NET_LOCK);
    return NET.countdown == 0;
  }));
  brain_tick();
  EXPECT_EQ(messages_within(peer, 150), 1);
  // Every 128 ticks the activity counters halve; machines above 1 count as
  // active. Every 64 ticks the mismatch flag clears.
  {
    std::lock_guard<std::mutex> g(NET_LOCK);
    memset(NET.activity, 0, sizeof NET.activity);
    NET.activity[1] = 5;
    NET.activity[2] = 1;
    NET.activity[100] = 2;
    NET.mismatch = -1;
  }
  TICK.count = 127;
  brain_tick();
  EXPECT_EQ(NET.active_machines, 2);
  EXPECT_EQ(NET.activity[1], 2);
  EXPECT_EQ(NET.activity[2], 0);
  EXPECT_EQ(NET.activity[100], 1);
  EXPECT_EQ(NET.mismatch, 0);
  netsession_close(peer);
}

// A free loopback port: one a session was just given and has let go.
uint16_t free_port() {
  NetSession* s = netsession_host("127.0.0.1", 0, "unknown", 1);
  uint16_t port = netsession_port(s);
  netsession_close(s);
  return port;
}

TEST_F(Play, ConnectionDialogAnsweredFromTheEnvironment) {
  // Headless: nobody answers the boxes, so "launch anyway" goes on.
  setenv("ZELKO_HEADLESS", "1", 0);
  engine_memory_init();
  ENGINE.headless = 1;
  std::string port = std::to_string(free_port());
  std::string at = "127.0.0.1:" + port;
  struct Case {
    const char* what;
    const char* role;
    std::string address;
    int32_t active, host;
  } cases[] = {
      {"host on the given address", "host", at, -1, -1},
      {"port out of range: launched without network", "host", "127.0.0.1:99999", 0, 0},
      {"port not a number", "join", "127.0.0.1:x", 0, 0},
      {"unknown role is a cancel", "watch", at, 0, 0},
  };
  for (const Case& c : cases) {
    setenv("ZELKO_NET_ROLE", c.role, 1);
    setenv("ZELKO_NET_ADDRESS", c.address.c_str(), 1);
    EXPECT_EQ(net_session_setup(), 1) << c.what;
    EXPECT_EQ(NET.active, c.active) << c.what;
    EXPECT_EQ(NET.host, c.host) << c.what;
    if (c.active) {
      // Somebody can join the session the dialog opened.
      NetSession* peer = netsession_join("127.0.0.1", (uint16_t)std::stoi(port), "late", 3000);
      EXPECT_NE(peer, nullptr) << c.what;
      EXPECT_TRUE(eventually([] { return notice_seen("\"late\" has joined\r\n"); })) << c.what;
      if (peer) netsession_close(peer);
    }
    net_session_close();
  }
  // Join through the dialog: the other machine hosts here.
  NetSession* other = netsession_host("127.0.0.1", (uint16_t)std::stoi(port), "unknown", 4);
  ASSERT_NE(other, nullptr);
  setenv("ZELKO_NET_ROLE", "join", 1);
  setenv("ZELKO_NET_ADDRESS", at.c_str(), 1);
  bool done = false;
  int32_t result = 0;
  std::thread t([&] {
    result = net_session_setup();
    __atomic_store_n(&done, true, __ATOMIC_RELEASE);
  });
  uint32_t start = enet_time_get();
  while (!__atomic_load_n(&done, __ATOMIC_ACQUIRE) && enet_time_get() - start < 8000) {
    NetEvent ev;
    netsession_poll(other, 10, &ev);
  }
  t.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(NET.active, -1);
  EXPECT_EQ(NET.host, 0);
  net_session_close();
  netsession_close(other);
  unsetenv("ZELKO_NET_ROLE");
  unsetenv("ZELKO_NET_ADDRESS");
}

}  // namespace
