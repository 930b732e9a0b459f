// session_test.cpp -- the session layer on loopback: host and join, the
// player list, joined / left notices, relayed messages with their true
// sender, refused strangers, a dead peer noticed, a new host.
#include <gtest/gtest.h>
#include <enet/enet.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/net_enet.h"

namespace {

const int32_t WAIT_MS = 3000;  // upper bound of every wait below

struct Seen {
  int32_t kind = NETEVENT_NONE, player = 0;
  std::string name;
  std::vector<uint8_t> data;
};

// Every open session of a test, all serviced while any of them is waited
// on, as each machine's receive thread would; events queue per session.
struct Machines {
  std::vector<NetSession*> open;
  std::vector<std::vector<Seen>> seen;

  int32_t add(NetSession* s) {
    open.push_back(s);
    seen.emplace_back();
    return (int32_t)open.size() - 1;
  }
  void drop(int32_t i) {
    netsession_close(open[i]);
    open[i] = nullptr;
  }
  void pump_once() {
    for (size_t i = 0; i < open.size(); ++i) {
      if (!open[i]) continue;
      NetEvent ev;
      while (netsession_poll(open[i], 1, &ev)) {
        Seen x;
        x.kind = ev.kind;
        x.player = ev.player;
        x.name = ev.name;
        if (ev.kind == NETEVENT_DATA) x.data.assign(ev.data, ev.data + ev.size);
        seen[i].push_back(x);
      }
    }
  }
  void pump(int32_t ms) {
    uint32_t start = enet_time_get();
    while ((int32_t)(enet_time_get() - start) < ms) pump_once();
  }
  // Takes the first queued event of that kind from machine i, waiting at most ms.
  bool take(int32_t i, int32_t kind, Seen* out = nullptr, int32_t ms = WAIT_MS) {
    uint32_t start = enet_time_get();
    for (;;) {
      for (size_t k = 0; k < seen[i].size(); ++k)
        if (seen[i][k].kind == kind) {
          if (out) *out = seen[i][k];
          seen[i].erase(seen[i].begin() + (long)k);
          return true;
        }
      if ((int32_t)(enet_time_get() - start) >= ms) return false;
      pump_once();
    }
  }
  int32_t count(int32_t i, int32_t kind) {
    int32_t n = 0;
    for (const Seen& x : seen[i]) n += x.kind == kind;
    return n;
  }
  // Joins the session machine `host` holds, servicing the others meanwhile.
  int32_t join(int32_t host, const char* name) {
    uint16_t port = netsession_port(open[host]);
    NetSession* joined = nullptr;
    bool done = false;
    std::thread t([&] {
      joined = netsession_join("127.0.0.1", port, name, WAIT_MS);
      __atomic_store_n(&done, true, __ATOMIC_RELEASE);
    });
    while (!__atomic_load_n(&done, __ATOMIC_ACQUIRE)) pump_once();
    t.join();
    if (!joined) return -1;
    int32_t i = add(joined);
    pump(30);
    return i;
  }
  ~Machines() {
    for (NetSession* s : open)
      if (s) netsession_close(s);
  }
};

TEST(Session, HostJoinPlayersAndRelayedMessages) {
  Machines m;
  NetSession* h = netsession_host("127.0.0.1", 0, "unknown", 100);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(netsession_port(h), 0);
  EXPECT_EQ(netsession_player(h), 1);
  EXPECT_EQ(netsession_is_host(h), 1);
  int32_t host = m.add(h);
  int32_t a = m.join(host, "alice");
  ASSERT_GE(a, 0);
  int32_t b = m.join(host, "bob\x01\x7f");  // control bytes are dropped
  ASSERT_GE(b, 0);
  EXPECT_EQ(netsession_is_host(m.open[a]), 0);
  EXPECT_EQ(netsession_player(m.open[a]), 2);
  EXPECT_EQ(netsession_player(m.open[b]), 3);
  EXPECT_EQ(netsession_player_count(h), 3);
  EXPECT_EQ(netsession_player_count(m.open[b]), 3);  // host and alice from the welcome
  Seen seen;
  ASSERT_TRUE(m.take(host, NETEVENT_JOINED, &seen));
  EXPECT_EQ(seen.name, "alice");
  ASSERT_TRUE(m.take(host, NETEVENT_JOINED, &seen));
  EXPECT_EQ(seen.name, "bob");
  ASSERT_TRUE(m.take(a, NETEVENT_JOINED, &seen));
  EXPECT_EQ(seen.player, 3);
  EXPECT_EQ(seen.name, "bob");
  EXPECT_EQ(m.count(b, NETEVENT_JOINED), 0);  // bob learnt the others from the welcome

  // A message from alice reaches the host and bob whole, never alice.
  std::vector<uint8_t> payload(20000);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = (uint8_t)(i * 7);
  ASSERT_TRUE(netsession_send_all(m.open[a], payload.data(), (int32_t)payload.size()));
  ASSERT_TRUE(m.take(host, NETEVENT_DATA, &seen));
  EXPECT_EQ(seen.player, 2);
  EXPECT_EQ(seen.data, payload);
  ASSERT_TRUE(m.take(b, NETEVENT_DATA, &seen));
  EXPECT_EQ(seen.player, 2);
  EXPECT_EQ(seen.name, "alice");
  EXPECT_EQ(seen.data, payload);
  // The host's own messages, in the order sent.
  const uint8_t one[3] = {1, 2, 3}, two[2] = {9, 9};
  ASSERT_TRUE(netsession_send_all(h, one, 3));
  ASSERT_TRUE(netsession_send_all(h, two, 2));
  for (int32_t i : {a, b}) {
    ASSERT_TRUE(m.take(i, NETEVENT_DATA, &seen));
    EXPECT_EQ(seen.player, 1);
    EXPECT_EQ(seen.data, std::vector<uint8_t>(one, one + 3));
    ASSERT_TRUE(m.take(i, NETEVENT_DATA, &seen));
    EXPECT_EQ(seen.data, std::vector<uint8_t>(two, two + 2));
  }
  m.pump(100);
  EXPECT_EQ(m.count(a, NETEVENT_DATA), 0) << "alice hears herself";
  EXPECT_FALSE(netsession_send_all(m.open[a], payload.data(), NETSESSION_PAYLOAD_MAX + 1));

  // Bob leaves: the host and alice are told.
  m.drop(b);
  ASSERT_TRUE(m.take(host, NETEVENT_LEFT, &seen));
  EXPECT_EQ(seen.player, 3);
  EXPECT_EQ(seen.name, "bob");
  ASSERT_TRUE(m.take(a, NETEVENT_LEFT, &seen));
  EXPECT_EQ(seen.name, "bob");
  EXPECT_EQ(netsession_player_count(h), 2);

  // The host leaves: alice is the one left and becomes the host.
  m.drop(host);
  ASSERT_TRUE(m.take(a, NETEVENT_LEFT, &seen));
  EXPECT_EQ(seen.player, 1);
  ASSERT_TRUE(m.take(a, NETEVENT_HOST, &seen));
  EXPECT_EQ(netsession_is_host(m.open[a]), 1);
}

TEST(Session, NewHostKeepsTheOthersTogether) {
  Machines m;
  NetSession* h = netsession_host("127.0.0.1", 0, "unknown", 100);
  ASSERT_NE(h, nullptr);
  int32_t host = m.add(h);
  int32_t a = m.join(host, "alice");
  int32_t b = m.join(host, "bob");
  int32_t c = m.join(host, "carol");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_GE(c, 0);
  m.pump(50);
  // Carol's machine stops answering just before the host goes.
  NetSession* frozen = m.open[c];
  m.open[c] = nullptr;
  m.drop(host);
  // Alice and bob hear the host go; only alice (lowest number) takes over.
  Seen seen;
  for (int32_t i : {a, b}) {
    ASSERT_TRUE(m.take(i, NETEVENT_LEFT, &seen)) << i;
    EXPECT_EQ(seen.player, 1) << i;
  }
  ASSERT_TRUE(m.take(a, NETEVENT_HOST, &seen));
  uint32_t took_over = enet_time_get();
  m.pump(300);  // bob reconnects to alice
  EXPECT_EQ(m.count(b, NETEVENT_HOST), 0);
  EXPECT_EQ(netsession_is_host(m.open[b]), 0);
  // Messages still reach the others, with their true senders.
  const uint8_t from_bob[2] = {4, 2};
  ASSERT_TRUE(netsession_send_all(m.open[b], from_bob, 2));
  ASSERT_TRUE(m.take(a, NETEVENT_DATA, &seen));
  EXPECT_EQ(seen.player, 3);
  EXPECT_EQ(seen.data, std::vector<uint8_t>(from_bob, from_bob + 2));
  const uint8_t from_alice[1] = {7};
  ASSERT_TRUE(netsession_send_all(m.open[a], from_alice, 1));
  ASSERT_TRUE(m.take(b, NETEVENT_DATA, &seen));
  EXPECT_EQ(seen.player, 2);
  // Carol never came back: after the rejoin wait she has left, for both.
  ASSERT_TRUE(m.take(a, NETEVENT_LEFT, &seen, 5000));
  EXPECT_EQ(seen.name, "carol");
  EXPECT_GE(enet_time_get() - took_over, 2500u);
  ASSERT_TRUE(m.take(b, NETEVENT_LEFT, &seen));
  EXPECT_EQ(seen.name, "carol");
  EXPECT_EQ(netsession_player_count(m.open[a]), 2);
  netsession_close(frozen);
  // A newcomer gets a fresh number from the new host.
  m.seen[b].clear();
  int32_t d = m.join(a, "dave");
  ASSERT_GE(d, 0);
  EXPECT_EQ(netsession_player(m.open[d]), 5);
  ASSERT_TRUE(m.take(b, NETEVENT_JOINED, &seen));
  EXPECT_EQ(seen.name, "dave");
}

TEST(Session, JoinFailsWithoutHostAndStrangersAreRefused) {
  // Nobody listens on the port of a session that was just closed.
  NetSession* gone = netsession_host("127.0.0.1", 0, "unknown", 4);
  ASSERT_NE(gone, nullptr);
  uint16_t port = netsession_port(gone);
  netsession_close(gone);
  uint32_t start = enet_time_get();
  EXPECT_EQ(netsession_join("127.0.0.1", port, "x", 500), nullptr);
  EXPECT_LT(enet_time_get() - start, 2000u);
  EXPECT_EQ(netsession_join("127.0.0.1", 0, "x", 500), nullptr);
  EXPECT_EQ(netsession_join("no such host name.invalid", 1, "x", 500), nullptr);

  // A raw client that says the wrong hello, or data before any hello, is
  // never a player; the host drops it.
  Machines m;
  NetSession* host = netsession_host("127.0.0.1", 0, "unknown", 4);
  ASSERT_NE(host, nullptr);
  m.add(host);
  ASSERT_EQ(enet_initialize(), 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
  };
  std::vector<Case> cases = {
      {"wrong application id", std::vector<uint8_t>(40, 'H')},
      {"data without hello", {'D', 1, 0, 0, 0, 7, 7}},
      {"name longer than the packet", {'H'}},
  };
  for (Case& c : cases) {
    ENetHost* raw = enet_host_create(nullptr, 1, 1, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = netsession_port(host);
    ENetPeer* peer = enet_host_connect(raw, &address, 1, 0);
    bool dropped = false, connected = false;
    uint32_t t0 = enet_time_get();
    while (!dropped && enet_time_get() - t0 < (uint32_t)WAIT_MS) {
      ENetEvent ev;
      while (enet_host_service(raw, &ev, 5) > 0) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
          connected = true;
          ENetPacket* p = enet_packet_create(c.packet.data(), c.packet.size(), ENET_PACKET_FLAG_RELIABLE);
          enet_peer_send(peer, 0, p);
        } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
          dropped = true;
        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
          enet_packet_destroy(ev.packet);
        }
      }
      m.pump(5);
      if (c.packet[0] == 'D' && connected && enet_time_get() - t0 > 300) break;  // ignored, not dropped
    }
    EXPECT_TRUE(connected) << c.what;
    if (c.packet[0] == 'H') {
      EXPECT_TRUE(dropped) << c.what;
    }
    EXPECT_TRUE(m.seen[0].empty()) << c.what << " gave an event";
    EXPECT_EQ(netsession_player_count(host), 1) << c.what;
    enet_host_destroy(raw);
  }
  enet_deinitialize();
}

TEST(Session, DeadPeerIsNoticed) {
  Machines m;
  NetSession* h = netsession_host("127.0.0.1", 0, "unknown", 4);
  ASSERT_NE(h, nullptr);
  netsession_timeout(h, 0, 500, 1000);
  int32_t host = m.add(h);
  int32_t a = m.join(host, "quiet");
  ASSERT_GE(a, 0);
  ASSERT_TRUE(m.take(host, NETEVENT_JOINED));
  // The joiner stops answering (its session is never serviced again);
  // within the short timeout the host reports it gone.
  NetSession* quiet = m.open[a];
  m.open[a] = nullptr;
  Seen seen;
  uint32_t start = enet_time_get();
  ASSERT_TRUE(m.take(host, NETEVENT_LEFT, &seen, 5000));
  EXPECT_EQ(seen.name, "quiet");
  EXPECT_LT(enet_time_get() - start, 4000u);
  netsession_close(quiet);
}

TEST(Session, FullEventQueueKeepsEveryMessage) {
  // The host takes in traffic but nobody reads its events: its queue fills
  // up, and every message is still handed out whole and in order later.
  Machines m;
  NetSession* h = netsession_host("127.0.0.1", 0, "unknown", 4);
  ASSERT_NE(h, nullptr);
  int32_t host = m.add(h);
  int32_t a = m.join(host, "sender");
  ASSERT_GE(a, 0);
  ASSERT_TRUE(m.take(host, NETEVENT_JOINED));
  m.open[host] = nullptr;  // from here on only serviced, never read
  const int32_t sent = 600;
  for (int32_t i = 0; i < sent; ++i) {
    uint8_t payload[8] = {(uint8_t)i, (uint8_t)(i >> 8), 1, 2, 3, 4, 5, (uint8_t)~i};
    ASSERT_TRUE(netsession_send_all(m.open[a], payload, sizeof payload));
  }
  int32_t waiting = 0;
  uint32_t start = enet_time_get();
  while (enet_time_get() - start < 1500) {
    m.pump_once();  // the sender keeps its connection going
    waiting = netsession_service(h);
  }
  EXPECT_GT(waiting, 200);
  int32_t got = 0;
  start = enet_time_get();
  while (got < sent && enet_time_get() - start < (uint32_t)WAIT_MS) {
    m.pump_once();
    NetEvent ev;
    if (!netsession_poll(h, 1, &ev)) continue;
    ASSERT_EQ(ev.kind, NETEVENT_DATA);
    ASSERT_EQ(ev.size, 8);
    ASSERT_EQ(ev.data[0] | ev.data[1] << 8, got) << "out of order or lost";
    ASSERT_EQ(ev.data[7], (uint8_t)~got);
    got++;
  }
  EXPECT_EQ(got, sent);
  m.open[host] = h;
}

}  // namespace
