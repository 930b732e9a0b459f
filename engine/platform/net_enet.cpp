// net_enet.cpp -- the multiplayer session layer over ENet (see net_enet.h).
#include "platform/net_enet.h"
#include "platform/net_sim.h"

#include <enet/enet.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <mutex>

namespace {

// The application identifier every machine of a session shares.
const uint8_t APP_ID[16] = {0x5A, 0x45, 0x4C, 0x4B, 0x4F, 0x2D, 0x4E, 0x45,
                            0x54, 0x2D, 0x53, 0x45, 0x53, 0x53, 0x31, 0x00};

enum { QUEUE_SIZE = 256, SLICE_MS = 5, REJOIN_MS = 3000 };

struct Player {
  int32_t number;                      // 0 = free entry
  char name[NETSESSION_NAME_MAX + 1];
  ENetPeer* peer;                      // host side: its connection; client: 0
  uint32_t address;                    // where the host saw it (for a new host)
  uint16_t port;
};

struct Pending {
  NetEvent event;       // data points into packet
  ENetPacket* packet;   // owned until the event is handed out and replaced
};

}  // namespace

struct NetSession {
  std::mutex lock;              // guards everything below
  ENetHost* host;
  ENetPeer* server;             // client side: the connection to the host
  int32_t is_host;
  int32_t me;                   // this machine's player number
  int32_t host_number;          // the host's player number
  int32_t rejoining;            // 1 while connecting to a new host
  uint32_t took_over;           // time this machine became the host, 0 none
  int32_t next_number;          // host: number for the next player
  int32_t max_players;
  uint32_t timeout[3];          // limit, minimum, maximum (0 = default)
  Player players[NETSESSION_PLAYERS_MAX + 1];
  Pending queue[QUEUE_SIZE];    // events not yet handed out
  int32_t queue_head, queue_count;
  ENetPacket* handed;           // packet of the last event handed out
};

static std::mutex ENET_INIT_LOCK;
static int32_t ENET_USERS = 0;

static int32_t enet_use(void) {
  std::lock_guard<std::mutex> g(ENET_INIT_LOCK);
  if (ENET_USERS == 0 && enet_initialize() != 0) return 0;
  ENET_USERS++;
  return 1;
}

static void enet_unuse(void) {
  std::lock_guard<std::mutex> g(ENET_INIT_LOCK);
  if (ENET_USERS > 0 && --ENET_USERS == 0) enet_deinitialize();
}

static void put32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); p[2] = (uint8_t)(v >> 16); p[3] = (uint8_t)(v >> 24);
}
static int32_t get32(const uint8_t* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

static void name_copy(char* out, const uint8_t* in, size_t length) {
  if (length > NETSESSION_NAME_MAX) length = NETSESSION_NAME_MAX;
  size_t n = 0;
  for (size_t i = 0; i < length; ++i)
    if (in[i] >= 32 && in[i] != 127) out[n++] = (char)in[i];  // printable bytes only
  out[n] = 0;
  if (n == 0) strcpy(out, "unknown");
}

static Player* player_find(NetSession* s, int32_t number) {
  if (number <= 0) return 0;
  for (Player& p : s->players)
    if (p.number == number) return &p;
  return 0;
}

static Player* player_add(NetSession* s, int32_t number, const char* name, ENetPeer* peer) {
  Player* p = player_find(s, number);
  if (!p)
    for (Player& q : s->players)
      if (q.number == 0) { p = &q; break; }
  if (!p) return 0;
  p->number = number;
  snprintf(p->name, sizeof p->name, "%s", name);
  p->peer = peer;
  return p;
}

// Queues an event; a data event keeps a reference to its packet. A full
// queue drops the event and leaves the packet to its owner (service_event
// frees it); the services below stop taking in traffic before that, so
// only a burst of notices from one event can ever meet a full queue.
static void queue_event(NetSession* s, int32_t kind, int32_t player, const char* name,
                        ENetPacket* packet, int32_t offset) {
  if (s->queue_count == QUEUE_SIZE) return;
  Pending& q = s->queue[(s->queue_head + s->queue_count++) % QUEUE_SIZE];
  memset(&q, 0, sizeof q);
  q.event.kind = kind;
  q.event.player = player;
  snprintf(q.event.name, sizeof q.event.name, "%s", name ? name : "unknown");
  if (packet) {
    q.packet = packet;
    packet->referenceCount++;  // ours until handed out and replaced
    q.event.data = packet->data + offset;
    q.event.size = (int32_t)packet->dataLength - offset;
  }
}

static void packet_release(ENetPacket* p) {
  if (!p) return;
  if (p->referenceCount > 0) p->referenceCount--;
  if (p->referenceCount == 0) enet_packet_destroy(p);
}

static ENetPacket* packet_make(const void* data, size_t size) {
  return enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
}

static void apply_timeout(NetSession* s, ENetPeer* peer) {
  if (s->timeout[0] || s->timeout[1] || s->timeout[2])
    enet_peer_timeout(peer, s->timeout[0], s->timeout[1], s->timeout[2]);
}

// Host: sends a packet to every connected player but `except`.
static void host_broadcast(NetSession* s, ENetPacket* packet, int32_t except) {
  for (Player& p : s->players)
    if (p.number && p.peer && p.number != except) enet_peer_send(p.peer, 0, packet);
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

static Player* player_of_peer(NetSession* s, ENetPeer* peer) {
  for (Player& p : s->players)
    if (p.number && p.peer == peer) return &p;
  return 0;
}

// A player as the host describes it: number (4), address (4), port (2),
// name length (1), name.
static size_t entry_write(uint8_t* out, const Player& p) {
  size_t len = strlen(p.name);
  put32(out, (uint32_t)p.number);
  put32(out + 4, p.address);
  out[8] = (uint8_t)p.port;
  out[9] = (uint8_t)(p.port >> 8);
  out[10] = (uint8_t)len;
  memcpy(out + 11, p.name, len);
  return 11 + len;
}

// Reads one entry at d[k..n); its length, or 0 when it does not fit.
static size_t entry_read(NetSession* s, const uint8_t* d, size_t k, size_t n, int32_t joined) {
  if (k + 11 > n || (size_t)d[k + 10] > n - k - 11) return 0;
  int32_t number = get32(d + k);
  char name[NETSESSION_NAME_MAX + 1];
  name_copy(name, d + k + 11, d[k + 10]);
  if (number > 0 && number != s->me) {
    Player* p = player_add(s, number, name, 0);
    if (p) {
      p->address = (uint32_t)get32(d + k + 4);
      p->port = (uint16_t)(d[k + 8] | d[k + 9] << 8);
      if (joined) queue_event(s, NETEVENT_JOINED, number, name, 0, 0);
    }
  }
  return 11 + d[k + 10];
}

// 'R': a player of this session comes back after the host changed.
static void rejoin_accept(NetSession* s, ENetPeer* peer, const uint8_t* d, size_t n) {
  Player* p = n >= 21 && memcmp(d + 1, APP_ID, 16) == 0 ? player_find(s, get32(d + 17)) : 0;
  if (!p || p->peer || p->number == s->me) {
    enet_peer_disconnect(peer, 0);
    return;
  }
  p->peer = peer;
  p->address = peer->address.host;
  p->port = peer->address.port;
}

static void host_hello(NetSession* s, ENetPeer* peer, const uint8_t* d, size_t n) {
  if (player_of_peer(s, peer)) return;  // said hello twice
  if (n < 18 || memcmp(d + 1, APP_ID, 16) != 0 || (size_t)d[17] > n - 18 ||
      netsession_player_count(s) >= s->max_players) {
    enet_peer_disconnect(peer, 0);
    return;
  }
  char name[NETSESSION_NAME_MAX + 1];
  name_copy(name, d + 18, d[17]);
  int32_t number = s->next_number++;
  uint8_t out[10 + (NETSESSION_PLAYERS_MAX + 1) * (11 + NETSESSION_NAME_MAX)];
  size_t k = 0;
  out[k++] = 'W';
  put32(out + k, (uint32_t)number); k += 4;
  put32(out + k, (uint32_t)s->me); k += 4;  // the host's own number
  size_t count_at = k++;
  int32_t count = 0;
  for (Player& p : s->players)
    if (p.number) {
      k += entry_write(out + k, p);
      count++;
    }
  out[count_at] = (uint8_t)count;
  enet_peer_send(peer, 0, packet_make(out, k));
  Player* p = player_add(s, number, name, peer);
  if (!p) return;
  p->address = peer->address.host;
  p->port = peer->address.port;
  uint8_t joined[1 + 11 + NETSESSION_NAME_MAX];
  joined[0] = 'J';
  size_t len = 1 + entry_write(joined + 1, *p);
  host_broadcast(s, packet_make(joined, len), number);
  queue_event(s, NETEVENT_JOINED, number, name, 0, 0);
}

static void host_receive(NetSession* s, ENetPeer* peer, ENetPacket* packet) {
  const uint8_t* d = packet->data;
  size_t n = packet->dataLength;
  if (n >= 1 && d[0] == 'H') {
    host_hello(s, peer, d, n);
    return;
  }
  if (n >= 1 && d[0] == 'R') {
    rejoin_accept(s, peer, d, n);
    return;
  }
  Player* from = player_of_peer(s, peer);
  if (!from || n < 5 || d[0] != 'D') return;  // strangers and unknown kinds are ignored
  put32(packet->data + 1, (uint32_t)from->number);  // the connection says who sent it
  for (Player& p : s->players)
    if (p.number && p.peer && p.peer != peer) enet_peer_send(p.peer, 0, packet);
  queue_event(s, NETEVENT_DATA, from->number, from->name, packet, 5);
}

static void host_lost_player(NetSession* s, Player* p) {
  uint8_t left[5];
  left[0] = 'L';
  put32(left + 1, (uint32_t)p->number);
  int32_t number = p->number;
  char name[NETSESSION_NAME_MAX + 1];
  strcpy(name, p->name);
  p->number = 0;
  p->peer = 0;
  host_broadcast(s, packet_make(left, 5), number);
  queue_event(s, NETEVENT_LEFT, number, name, 0, 0);
}

static void host_lost(NetSession* s, ENetPeer* peer) {
  Player* p = player_of_peer(s, peer);
  if (p) host_lost_player(s, p);
}

static void client_receive(NetSession* s, ENetPacket* packet) {
  const uint8_t* d = packet->data;
  size_t n = packet->dataLength;
  if (n < 5) return;
  int32_t number = get32(d + 1);
  if (d[0] == 'D') {
    Player* from = player_find(s, number);
    if (from && number != s->me) queue_event(s, NETEVENT_DATA, number, from->name, packet, 5);
  } else if (d[0] == 'J' && !player_find(s, number)) {
    entry_read(s, d, 1, n, 1);
  } else if (d[0] == 'L' && number != s->me) {
    Player* p = player_find(s, number);
    if (p) {
      queue_event(s, NETEVENT_LEFT, number, p->name, 0, 0);
      p->number = 0;
    }
  }
}

// Reads a welcome into the player list; 1 when well formed.
static int32_t client_welcome(NetSession* s, const uint8_t* d, size_t n) {
  if (n < 10 || d[0] != 'W') return 0;
  s->me = get32(d + 1);
  s->host_number = get32(d + 5);
  if (s->me <= 0 || s->host_number <= 0 || s->host_number == s->me) return 0;
  int32_t count = d[9];
  size_t k = 10;
  for (int32_t i = 0; i < count; ++i) {
    size_t used = entry_read(s, d, k, n, 0);
    if (!used) return 0;
    k += used;
  }
  return player_find(s, s->host_number) != 0;
}

// The host went away (or the one we tried as the new host cannot be
// reached): it has left; the lowest remaining number takes the host's part
// and the others connect to it where the old host saw it.
static void client_lost_host(NetSession* s) {
  s->server = 0;
  s->rejoining = 0;
  Player* gone = player_find(s, s->host_number);
  if (gone) {
    queue_event(s, NETEVENT_LEFT, gone->number, gone->name, 0, 0);
    gone->number = 0;
    gone->peer = 0;
  }
  int32_t lowest = s->me;
  for (Player& p : s->players)
    if (p.number && p.number < lowest) lowest = p.number;
  s->host_number = lowest;
  if (lowest == s->me) {
    s->is_host = 1;
    s->took_over = enet_time_get() | 1;
    for (Player& p : s->players)
      if (p.number >= s->next_number) s->next_number = p.number + 1;
    queue_event(s, NETEVENT_HOST, s->me, "", 0, 0);
    return;
  }
  Player* next = player_find(s, lowest);
  ENetAddress address;
  address.host = next->address;
  address.port = next->port;
  s->server = enet_host_connect(s->host, &address, 1, 0);
  s->rejoining = 1;
  if (!s->server) client_lost_host(s);  // unreachable: it is gone too
}

static void rejoin_send(NetSession* s) {
  uint8_t r[21];
  r[0] = 'R';
  memcpy(r + 1, APP_ID, 16);
  put32(r + 17, (uint32_t)s->me);
  enet_peer_send(s->server, 0, packet_make(r, sizeof r));
}

static void service_event(NetSession* s, ENetEvent* ev) {
  switch (ev->type) {
    case ENET_EVENT_TYPE_CONNECT:
      apply_timeout(s, ev->peer);
      if (s->rejoining && ev->peer == s->server) {
        s->rejoining = 0;
        rejoin_send(s);
      }
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      if (s->is_host) {
        host_receive(s, ev->peer, ev->packet);
      } else if (ev->peer == s->server) {
        client_receive(s, ev->packet);
      } else if (ev->packet->dataLength >= 1 && ev->packet->data[0] == 'R') {
        // A player that noticed the host gone before we did: keep it for
        // when we take the host's part.
        rejoin_accept(s, ev->peer, ev->packet->data, ev->packet->dataLength);
      }
      if (ev->packet->referenceCount == 0) enet_packet_destroy(ev->packet);
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      if (!s->is_host && s->server && ev->peer == s->server) {
        client_lost_host(s);
      } else if (s->is_host) {
        host_lost(s, ev->peer);
      } else {
        Player* p = player_of_peer(s, ev->peer);
        if (p) p->peer = 0;
      }
      break;
    default:
      break;
  }
  enet_host_flush(s->host);  // relays, welcomes and notices leave at once
}

static NetSession* session_new(void) {
  if (!enet_use()) return 0;
  NetSession* s = new NetSession();
  s->host = 0;
  s->server = 0;
  s->is_host = 0;
  s->me = 0;
  s->host_number = 0;
  s->rejoining = 0;
  s->next_number = 2;
  s->max_players = NETSESSION_PLAYERS_MAX;
  memset(s->timeout, 0, sizeof s->timeout);
  memset(s->players, 0, sizeof s->players);
  memset(s->queue, 0, sizeof s->queue);
  s->queue_head = s->queue_count = 0;
  s->handed = 0;
  return s;
}

NetSession* netsession_host(const char* bind_address, uint16_t port, const char* name,
                            int32_t max_players) {
  NetSession* s = session_new();
  if (!s) return 0;
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  if (bind_address && strcmp(bind_address, "0.0.0.0") != 0 &&
      enet_address_set_host_ip(&address, bind_address) != 0) {
    netsession_close(s);
    return 0;
  }
  if (max_players < 1) max_players = 1;
  if (max_players > NETSESSION_PLAYERS_MAX) max_players = NETSESSION_PLAYERS_MAX;
  s->max_players = max_players;
  // A few spare connections so that a refused newcomer can still be told.
  s->host = enet_host_create(&address, (size_t)max_players + 4, 1, 0, 0);
  if (!s->host) {
    netsession_close(s);
    return 0;
  }
  netsim_attach(s->host);
  s->is_host = 1;
  s->me = 1;
  s->host_number = 1;
  char own[NETSESSION_NAME_MAX + 1];
  name_copy(own, (const uint8_t*)(name ? name : ""), name ? strlen(name) : 0);
  player_add(s, 1, own, 0);
  return s;
}

NetSession* netsession_join(const char* address_text, uint16_t port, const char* name,
                            int32_t timeout_ms) {
  NetSession* s = session_new();
  if (!s) return 0;
  ENetAddress address;
  address.port = port;
  // Room for every player: this machine may become the host.
  s->host = enet_host_create(0, NETSESSION_PLAYERS_MAX + 4, 1, 0, 0);
  if (!s->host || !address_text || enet_address_set_host(&address, address_text) != 0 ||
      port == 0) {
    netsession_close(s);
    return 0;
  }
  netsim_attach(s->host);
  s->server = enet_host_connect(s->host, &address, 1, 0);
  if (!s->server) {
    netsession_close(s);
    return 0;
  }
  uint32_t start = enet_time_get();
  int32_t phase = 0;  // 0 connecting, 1 waiting for the welcome, 2 joined
  while (phase < 2 && (int32_t)(enet_time_get() - start) < timeout_ms) {
    ENetEvent ev;
    netsim_flush(s->host);
    if (enet_host_service(s->host, &ev, SLICE_MS) <= 0) continue;
    if (ev.type == ENET_EVENT_TYPE_CONNECT && phase == 0) {
      uint8_t hello[18 + NETSESSION_NAME_MAX];
      char own[NETSESSION_NAME_MAX + 1];
      name_copy(own, (const uint8_t*)(name ? name : ""), name ? strlen(name) : 0);
      size_t len = strlen(own);
      hello[0] = 'H';
      memcpy(hello + 1, APP_ID, 16);
      hello[17] = (uint8_t)len;
      memcpy(hello + 18, own, len);
      enet_peer_send(s->server, 0, packet_make(hello, 18 + len));
      phase = 1;
    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
      if (phase == 1 && client_welcome(s, ev.packet->data, ev.packet->dataLength)) phase = 2;
      enet_packet_destroy(ev.packet);
    } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
      s->server = 0;
      break;
    }
  }
  if (phase < 2) {
    if (s->server) enet_peer_reset(s->server);
    s->server = 0;
    netsession_close(s);
    return 0;
  }
  char own[NETSESSION_NAME_MAX + 1];
  name_copy(own, (const uint8_t*)(name ? name : ""), name ? strlen(name) : 0);
  player_add(s, s->me, own, 0);
  return s;
}

void netsession_close(NetSession* s) {
  if (!s) return;
  {
    std::lock_guard<std::mutex> g(s->lock);
    if (s->host) {
      for (size_t i = 0; i < s->host->peerCount; ++i) {
        ENetPeer* p = &s->host->peers[i];
        if (p->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect(p, 0);
      }
      // Give the goodbyes a moment to leave, bounded.
      ENetEvent ev;
      uint32_t start = enet_time_get();
      while (enet_time_get() - start < 100 && enet_host_service(s->host, &ev, 10) >= 0)
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
      netsim_detach(s->host);
      enet_host_destroy(s->host);
      s->host = 0;
    }
    for (int32_t i = 0; i < s->queue_count; ++i)
      packet_release(s->queue[(s->queue_head + i) % QUEUE_SIZE].packet);
    s->queue_count = 0;
    packet_release(s->handed);
    s->handed = 0;
  }
  delete s;
  enet_unuse();
}

// A while after taking the host's part: players that did not come back
// have left (lock held).
static void rejoin_deadline(NetSession* s) {
  if (!s->took_over || (int32_t)(enet_time_get() - s->took_over) < REJOIN_MS) return;
  s->took_over = 0;
  for (Player& p : s->players)
    if (p.number && p.number != s->me && !p.peer) host_lost_player(s, &p);
}

// Takes in what ENet has while the queue has room; the rest waits in ENet
// (lock held).
static void service_arrived(NetSession* s) {
  netsim_flush(s->host);
  ENetEvent ev;
  while (s->queue_count < QUEUE_SIZE && enet_host_service(s->host, &ev, 0) > 0)
    service_event(s, &ev);
}

// Hands out the oldest queued event (lock held).
static int32_t queue_take(NetSession* s, NetEvent* out) {
  if (s->queue_count == 0) return 0;
  Pending& q = s->queue[s->queue_head];
  s->queue_head = (s->queue_head + 1) % QUEUE_SIZE;
  s->queue_count--;
  packet_release(s->handed);
  s->handed = q.packet;
  *out = q.event;
  return 1;
}

int32_t netsession_poll(NetSession* s, int32_t wait_ms, NetEvent* out) {
  if (!s || !out) return 0;
  memset(out, 0, sizeof *out);
  uint32_t start = enet_time_get();
  for (;;) {
    {
      std::lock_guard<std::mutex> g(s->lock);
      if (queue_take(s, out)) return 1;
      if (!s->host) return 0;
      service_arrived(s);
      rejoin_deadline(s);
      if (queue_take(s, out)) return 1;
    }
    int32_t left = wait_ms - (int32_t)(enet_time_get() - start);
    if (left <= 0) return 0;
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    enet_socket_wait(s->host->socket, &condition, (enet_uint32)(left < SLICE_MS ? left : SLICE_MS));
  }
}

int32_t netsession_service(NetSession* s) {
  if (!s) return 0;
  std::lock_guard<std::mutex> g(s->lock);
  if (s->host) service_arrived(s);
  return s->queue_count;
}

int32_t netsession_send_all(NetSession* s, const void* data, int32_t size) {
  if (!s || size < 0 || size > NETSESSION_PAYLOAD_MAX) return 0;
  std::lock_guard<std::mutex> g(s->lock);
  if (!s->host) return 0;
  ENetPacket* p = enet_packet_create(0, (size_t)size + 5, ENET_PACKET_FLAG_RELIABLE);
  if (!p) return 0;
  p->data[0] = 'D';
  put32(p->data + 1, (uint32_t)s->me);
  if (size) memcpy(p->data + 5, data, (size_t)size);
  if (s->server) {
    enet_peer_send(s->server, 0, p);
    if (p->referenceCount == 0) enet_packet_destroy(p);
  } else if (s->is_host) {
    host_broadcast(s, p, s->me);
  } else {
    enet_packet_destroy(p);  // alone after the host left: nobody to reach
  }
  enet_host_flush(s->host);  // out now, not on the next poll
  return 1;
}

int32_t netsession_player(NetSession* s) { return s ? s->me : 0; }

int32_t netsession_is_host(NetSession* s) {
  if (!s) return 0;
  std::lock_guard<std::mutex> g(s->lock);
  return s->is_host;
}

int32_t netsession_player_count(NetSession* s) {
  if (!s) return 0;
  int32_t n = 0;
  for (Player& p : s->players)
    if (p.number) n++;
  return n;
}

uint16_t netsession_port(NetSession* s) {
  if (!s || !s->host) return 0;
  ENetAddress a;
  if (enet_socket_get_address(s->host->socket, &a) != 0) return 0;
  return a.port;
}

void netsession_traffic(NetSession* s, uint32_t* sent, uint32_t* received) {
  *sent = *received = 0;
  if (!s) return;
  std::lock_guard<std::mutex> g(s->lock);
  if (!s->host) return;
  *sent = s->host->totalSentData;
  *received = s->host->totalReceivedData;
}

void netsession_timeout(NetSession* s, uint32_t limit, uint32_t minimum, uint32_t maximum) {
  if (!s) return;
  std::lock_guard<std::mutex> g(s->lock);
  s->timeout[0] = limit;
  s->timeout[1] = minimum;
  s->timeout[2] = maximum;
  if (!s->host) return;
  for (size_t i = 0; i < s->host->peerCount; ++i) {
    ENetPeer* p = &s->host->peers[i];
    if (p->state != ENET_PEER_STATE_DISCONNECTED) apply_timeout(s, p);
  }
}

// ---- the connection dialog's boxes ---------------------------------------------

void netdialog_computer_name(char* out, int32_t capacity) {
  if (capacity < 1) return;
  out[0] = 0;
  char name[256];
  if (gethostname(name, sizeof name) != 0) return;
  name[sizeof name - 1] = 0;
  snprintf(out, (size_t)capacity, "%s", name);
}

void netdialog_login_name(char* out, int32_t capacity) {
  if (capacity < 1) return;
  out[0] = 0;
  struct passwd* pw = getpwuid(getuid());
  if (pw && pw->pw_name) snprintf(out, (size_t)capacity, "%s", pw->pw_name);
}
