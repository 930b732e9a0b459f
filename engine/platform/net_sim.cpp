// net_sim.cpp -- simulated network conditions under ENet (see net_sim.h).
//
// ENet's receive hook takes every datagram a simulating host gets: it is
// dropped, or held (once, or twice for a duplicate) until its delay has
// passed. A held datagram goes back in through a small socket of our own to
// the host's port, behind a header with a secret token and the original
// sender; the hook recognises it by the socket it came from and the token,
// restores the sender and lets ENet read it.
#include "platform/net_sim.h"

#include <enet/enet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <random>
#include <vector>

namespace {

enum { HOSTS_MAX = 16, HELD_MAX = 4096, HEADER = 14, VALUE_MAX = 60000 };

struct Settings {
  int32_t on;
  int32_t latency, jitter, loss, dup;  // ms, ms, percent, percent
  uint32_t seed;
};

struct Held {
  uint32_t due;                  // enet_time_get() when it goes in
  ENetAddress from;
  std::vector<uint8_t> bytes;    // header + datagram
};

struct Sim {
  ENetHost* host;                // 0 = free entry
  ENetSocket socket;             // sends held datagrams back in
  ENetAddress self;              // that socket's address
  ENetAddress target;            // the host's own address
  uint8_t token[8];
  uint32_t random;               // xorshift state
  std::vector<Held> held;
};

Settings SETTINGS_SIM = {0, 0, 0, 0, 0, 1};
Sim SIMS[HOSTS_MAX];
uint32_t ATTACHED = 0;           // hosts attached so far (varies the seed)
std::mutex SIM_LOCK;

uint32_t next_random(Sim* s) {
  uint32_t x = s->random;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return s->random = x ? x : 0x9E3779B9u;
}

Sim* sim_of(ENetHost* host) {
  for (Sim& s : SIMS)
    if (s.host == host) return &s;
  return 0;
}

void put32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); p[2] = (uint8_t)(v >> 16); p[3] = (uint8_t)(v >> 24);
}
uint32_t get32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void hold(Sim* s, const ENetAddress& from, const uint8_t* data, size_t size, uint32_t now) {
  if (s->held.size() >= HELD_MAX) return;  // a full line loses the datagram
  int32_t delay = SETTINGS_SIM.latency;
  if (SETTINGS_SIM.jitter > 0)
    delay += (int32_t)(next_random(s) % (uint32_t)(2 * SETTINGS_SIM.jitter + 1)) - SETTINGS_SIM.jitter;
  if (delay < 0) delay = 0;
  Held h;
  h.due = now + (uint32_t)delay;
  h.from = from;
  h.bytes.resize(HEADER + size);
  memcpy(h.bytes.data(), s->token, 8);
  put32(h.bytes.data() + 8, from.host);
  h.bytes[12] = (uint8_t)from.port;
  h.bytes[13] = (uint8_t)(from.port >> 8);
  memcpy(h.bytes.data() + HEADER, data, size);
  s->held.push_back(std::move(h));
}

int ENET_CALLBACK intercept(ENetHost* host, ENetEvent*) {
  std::lock_guard<std::mutex> g(SIM_LOCK);
  Sim* s = sim_of(host);
  if (!s) return 0;
  const uint8_t* d = host->receivedData;
  size_t n = host->receivedDataLength;
  if (host->receivedAddress.host == s->self.host && host->receivedAddress.port == s->self.port) {
    // One of ours coming back in (anything else from that socket is dropped).
    if (n < HEADER || memcmp(d, s->token, 8) != 0) return 1;
    host->receivedAddress.host = get32(d + 8);
    host->receivedAddress.port = (enet_uint16)(d[12] | d[13] << 8);
    host->receivedData += HEADER;
    host->receivedDataLength -= HEADER;
    return 0;
  }
  if ((int32_t)(next_random(s) % 100) < SETTINGS_SIM.loss) return 1;
  uint32_t now = enet_time_get();
  hold(s, host->receivedAddress, d, n, now);
  if ((int32_t)(next_random(s) % 100) < SETTINGS_SIM.dup) hold(s, host->receivedAddress, d, n, now);
  return 1;
}

// "name=value" into the settings; 0 when unknown or out of range.
int32_t setting_set(Settings* out, const char* item) {
  const char* eq = strchr(item, '=');
  if (!eq) return 0;
  char* end = 0;
  long v = strtol(eq + 1, &end, 10);
  if (end == eq + 1 || *end || v < 0 || v > VALUE_MAX) return 0;
  size_t k = (size_t)(eq - item);
  if (k == 7 && !strncmp(item, "latency", k)) out->latency = (int32_t)v;
  else if (k == 6 && !strncmp(item, "jitter", k)) out->jitter = (int32_t)v;
  else if (k == 4 && !strncmp(item, "loss", k) && v <= 100) out->loss = (int32_t)v;
  else if (k == 3 && !strncmp(item, "dup", k) && v <= 100) out->dup = (int32_t)v;
  else if (k == 4 && !strncmp(item, "seed", k)) out->seed = (uint32_t)v;
  else return 0;
  return 1;
}

}  // namespace

int32_t netsim_configure(const char* settings) {
  Settings next = {0, 0, 0, 0, 0, 1};
  if (settings && *settings && strcmp(settings, "off") != 0) {
    char copy[256];
    if (strlen(settings) >= sizeof copy) return 0;
    strcpy(copy, settings);
    for (char* item = strtok(copy, ","); item; item = strtok(0, ","))
      if (!setting_set(&next, item)) return 0;
    next.on = next.latency || next.jitter || next.loss || next.dup;
  }
  std::lock_guard<std::mutex> g(SIM_LOCK);
  SETTINGS_SIM = next;
  return 1;
}

int32_t netsim_describe(char* out, int32_t capacity) {
  if (capacity < 1) return 0;
  out[0] = 0;
  std::lock_guard<std::mutex> g(SIM_LOCK);
  const Settings& s = SETTINGS_SIM;
  if (!s.on) return 0;
  snprintf(out, (size_t)capacity, "latency %d ms, jitter %d ms, loss %d %%, duplicates %d %%",
           (int)s.latency, (int)s.jitter, (int)s.loss, (int)s.dup);
  return 1;
}

void netsim_attach(ENetHost* host) {
  std::lock_guard<std::mutex> g(SIM_LOCK);
  if (!SETTINGS_SIM.on || !host || sim_of(host)) return;
  Sim* s = sim_of(0);
  if (!s) {
    fprintf(stderr, "Network simulation: too many sessions, this one runs unchanged\n");
    return;
  }
  ENetAddress own;
  if (enet_socket_get_address(host->socket, &own) != 0) return;
  ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (socket == ENET_SOCKET_NULL) return;
  ENetAddress local;
  enet_address_set_host_ip(&local, "127.0.0.1");
  local.port = 0;
  if (enet_socket_bind(socket, &local) != 0 || enet_socket_get_address(socket, &s->self) != 0) {
    enet_socket_destroy(socket);
    return;
  }
  s->host = host;
  s->socket = socket;
  s->target = own;
  if (own.host == ENET_HOST_ANY) s->target.host = local.host;
  std::random_device device;
  for (int i = 0; i < 8; i += 4) put32(s->token + i, device());
  s->random = SETTINGS_SIM.seed * 2654435761u + ++ATTACHED;
  if (!s->random) s->random = 1;
  s->held.clear();
  host->intercept = intercept;
}

void netsim_flush(ENetHost* host) {
  std::lock_guard<std::mutex> g(SIM_LOCK);
  Sim* s = host ? sim_of(host) : 0;
  if (!s || s->held.empty()) return;
  if (s->target.port == 0) {
    // A joining host's socket gets its port with its first datagram.
    ENetAddress own;
    if (enet_socket_get_address(host->socket, &own) == 0) s->target.port = own.port;
  }
  uint32_t now = enet_time_get();
  size_t kept = 0;
  for (size_t i = 0; i < s->held.size(); ++i) {
    Held& h = s->held[i];
    if ((int32_t)(now - h.due) >= 0) {
      ENetBuffer b;
      b.data = h.bytes.data();
      b.dataLength = h.bytes.size();
      enet_socket_send(s->socket, &s->target, &b, 1);
    } else {
      if (kept != i) s->held[kept] = std::move(h);
      kept++;
    }
  }
  s->held.resize(kept);
}

void netsim_detach(ENetHost* host) {
  std::lock_guard<std::mutex> g(SIM_LOCK);
  Sim* s = host ? sim_of(host) : 0;
  if (!s) return;
  host->intercept = 0;
  enet_socket_destroy(s->socket);
  s->held.clear();
  s->host = 0;
}
