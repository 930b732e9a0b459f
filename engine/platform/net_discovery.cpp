// net_discovery.cpp -- finding sessions on the local network over UDP
// (see net_discovery.h).
//
// Packets: "ZKD1" then 'Q' (a request, nothing more) or 'A' (an
// announcement): port (2), identity (4), players (1), free places (1),
// nonce (4), session name length (1) and name, project name length (1) and
// name. Little-endian.
#include "platform/net_discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

namespace {

// Announces a hosted session over UDP and collects the sessions of others. On the host side a
// thread broadcasts the announcement from a socket on the discovery port and sends the same bytes
// back to whoever asks. On the search side a poll sends requests from a socket with a port of its
// own, where the answers return, while a second socket on the discovery port picks up the periodic
// broadcasts. Both sides keep their state in one static object each, so a process announces at
// most one session and runs one search. The search state has no lock, so its functions must not
// run at the same time on different threads.
enum { ANNOUNCE_EVERY_MS = 1000, PACKET_MAX = 512 };
const char MAGIC[4] = {'Z', 'K', 'D', '1'};

// The lock guards a while the thread runs. The socket is set before the thread starts and closed
// after it is joined, so it needs no lock.
struct Announcer {
  std::mutex lock;
  NetAnnouncement a;
  std::thread thread;
  std::atomic<int> stop{0};
  int socket = -1;
};
Announcer ANNOUNCER;

struct Search {
  int socket = -1;               // asks, and hears the answers
  int listen = -1;               // hears the hosts' own announcements (may fail: -1)
  NetFound found[NETDISC_FOUND_MAX];
  int32_t count = 0;
};
Search SEARCH;

// Printable bytes of d[0..n) into out (capacity cap, n cut to cap - 1).
void clean_copy(char* out, size_t cap, const uint8_t* d, size_t n) {
  size_t k = 0;
  for (size_t i = 0; i < n && k + 1 < cap; ++i)
    if (d[i] >= 32 && d[i] < 127 && d[i] != '|') out[k++] = (char)d[i];
  out[k] = 0;
}

// Needs room for 282 bytes at the longest names: 17 fixed, 1 + 200 for the session, 1 + 63 for the
// project. Both names must be zero-terminated.
size_t announcement_write(uint8_t* out, const NetAnnouncement& a) {
  size_t k = 0;
  memcpy(out, MAGIC, 4);
  k = 4;
  out[k++] = 'A';
  out[k++] = (uint8_t)a.port;
  out[k++] = (uint8_t)(a.port >> 8);
  uint32_t id = (uint32_t)a.identity;
  for (int i = 0; i < 4; ++i) out[k++] = (uint8_t)(id >> (8 * i));
  // Counts are clamped to a byte instead of wrapping: -3 is sent as 0, 300 as 255.
  out[k++] = (uint8_t)(a.players < 0 ? 0 : a.players > 255 ? 255 : a.players);
  out[k++] = (uint8_t)(a.free_places < 0 ? 0 : a.free_places > 255 ? 255 : a.free_places);
  for (int i = 0; i < 4; ++i) out[k++] = (uint8_t)(a.nonce >> (8 * i));
  size_t n = strlen(a.session);
  out[k++] = (uint8_t)n;
  memcpy(out + k, a.session, n);
  k += n;
  n = strlen(a.project);
  out[k++] = (uint8_t)n;
  memcpy(out + k, a.project, n);
  return k + n;
}

// 1 when d[0..n) is a well-formed announcement.
int32_t announcement_read(const uint8_t* d, size_t n, NetAnnouncement* a) {
  // 19 bytes is the shortest packet: 17 fixed and two length bytes with empty names.
  if (n < 19 || memcmp(d, MAGIC, 4) != 0 || d[4] != 'A') return 0;
  a->port = (uint16_t)(d[5] | d[6] << 8);
  a->identity = (int32_t)((uint32_t)d[7] | (uint32_t)d[8] << 8 | (uint32_t)d[9] << 16 | (uint32_t)d[10] << 24);
  a->players = d[11];
  a->free_places = d[12];
  a->nonce = (uint32_t)d[13] | (uint32_t)d[14] << 8 | (uint32_t)d[15] << 16 | (uint32_t)d[16] << 24;
  size_t k = 17, len = d[k++];
  // k never exceeds n, so n - k cannot wrap. With n = 30 and k = 18 a name of 12 bytes passes
  // here, but is refused below because no byte is left for the project's length.
  if (len > n - k || len > NETDISC_NAME_MAX) return 0;
  clean_copy(a->session, sizeof a->session, d + k, len);
  k += len;
  if (k >= n) return 0;
  len = d[k++];
  if (len > n - k || len > NETDISC_PROJECT_MAX) return 0;
  clean_copy(a->project, sizeof a->project, d + k, len);
  // A refusal may leave *a partly filled, so callers use it only after a 1. Port 0 is refused too.
  return a->port != 0;
}

// Port 0 lets the system pick a free one. Returns -1 on failure, with nothing left open.
int udp_socket(uint16_t bind_port, int reuse) {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  int on = 1;
  setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  if (reuse) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(bind_port);
  if (bind(s, (sockaddr*)&a, sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

void send_to(int s, const char* address, uint16_t port, const uint8_t* d, size_t n) {
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (inet_pton(AF_INET, address, &a.sin_addr) == 1) sendto(s, d, n, 0, (sockaddr*)&a, sizeof a);
}

// Everywhere a session of this network or machine may listen.
void send_everywhere(int s, const uint8_t* d, size_t n) {
  uint16_t port = netdisc_port();
  send_to(s, "255.255.255.255", port, d, n);
  send_to(s, "127.255.255.255", port, d, n);
  send_to(s, "127.0.0.1", port, d, n);
}

void announcer_main(void) {
  uint8_t out[PACKET_MAX], in[PACKET_MAX];
  // One interval in the past, so the first announcement goes out at once.
  uint32_t last = netdisc_time() - ANNOUNCE_EVERY_MS;
  while (!ANNOUNCER.stop.load()) {
    size_t n;
    {
      std::lock_guard<std::mutex> g(ANNOUNCER.lock);
      // Packed anew on each pass, so answers carry the current player counts, and the lock is not
      // held while sending or waiting.
      n = announcement_write(out, ANNOUNCER.a);
    }
    if (netdisc_time() - last >= ANNOUNCE_EVERY_MS) {
      last = netdisc_time();
      uint16_t port = netdisc_port();
      send_to(ANNOUNCER.socket, "255.255.255.255", port, out, n);
      send_to(ANNOUNCER.socket, "127.255.255.255", port, out, n);
    }
    pollfd p = {ANNOUNCER.socket, POLLIN, 0};
    // The short wait bounds how long a stop request goes unnoticed, and so how long the join
    // takes.
    if (poll(&p, 1, 100) <= 0) continue;
    sockaddr_in from;
    socklen_t len = sizeof from;
    ssize_t got = recvfrom(ANNOUNCER.socket, in, sizeof in, 0, (sockaddr*)&from, &len);
    // A request is answered to where it came from; anything else is ignored.
    if (got == 5 && memcmp(in, MAGIC, 4) == 0 && in[4] == 'Q')
      sendto(ANNOUNCER.socket, out, n, 0, (sockaddr*)&from, len);
  }
}

}  // namespace

uint16_t netdisc_port(void) {
  const char* e = getenv("ZELKO_NET_DISCOVERY_PORT");
  // Text without a leading number gives 0, and 0 or 70000 falls back to the default port.
  long p = e && *e ? strtol(e, 0, 10) : 0;
  return p >= 1 && p <= 65535 ? (uint16_t)p : (uint16_t)NETDISC_PORT;
}

uint32_t netdisc_time(void) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  // Wraps after about 49 days, so times are compared only by unsigned subtraction, which stays
  // right across the wrap.
  return (uint32_t)((uint64_t)t.tv_sec * 1000 + (uint64_t)t.tv_nsec / 1000000);
}

int32_t netdisc_announce_start(const NetAnnouncement* a) {
  // Joins an earlier thread first; the fields below can then be written without the lock.
  netdisc_announce_stop();
  int s = udp_socket(netdisc_port(), 1);
  if (s < 0) return 0;
  ANNOUNCER.a = *a;
  std::random_device device;
  // A new nonce per start: a restarted session is listed as a new one, and the old entry stays
  // until it expires.
  ANNOUNCER.a.nonce = device();
  ANNOUNCER.socket = s;
  ANNOUNCER.stop = 0;
  ANNOUNCER.thread = std::thread(announcer_main);
  return 1;
}

void netdisc_announce_players(int32_t players, int32_t free_places) {
  std::lock_guard<std::mutex> g(ANNOUNCER.lock);
  ANNOUNCER.a.players = players;
  ANNOUNCER.a.free_places = free_places;
}

void netdisc_announce_stop(void) {
  if (ANNOUNCER.thread.joinable()) {
    ANNOUNCER.stop = 1;
    ANNOUNCER.thread.join();
  }
  if (ANNOUNCER.socket >= 0) close(ANNOUNCER.socket);
  ANNOUNCER.socket = -1;
}

int32_t netdisc_search_open(void) {
  netdisc_search_close();
  SEARCH.socket = udp_socket(0, 0);
  SEARCH.listen = udp_socket(netdisc_port(), 1);
  SEARCH.count = 0;
  return SEARCH.socket >= 0;
}

int32_t netdisc_search_poll(int32_t ask, int32_t wait_ms, uint32_t keep_ms) {
  if (SEARCH.socket < 0) return 0;
  if (ask) {
    uint8_t q[5] = {'Z', 'K', 'D', '1', 'Q'};
    send_everywhere(SEARCH.socket, q, sizeof q);
  }
  uint32_t start = netdisc_time();
  for (;;) {
    int32_t left = wait_ms - (int32_t)(netdisc_time() - start);
    pollfd p[2] = {{SEARCH.socket, POLLIN, 0}, {SEARCH.listen, POLLIN, 0}};
    // Once the time is up the wait is 0, which still takes in packets already queued.
    if (poll(p, SEARCH.listen >= 0 ? 2 : 1, left > 0 ? left : 0) <= 0) break;
    uint8_t in[PACKET_MAX];
    sockaddr_in from;
    socklen_t len = sizeof from;
    int from_socket = (p[0].revents & POLLIN) ? SEARCH.socket : SEARCH.listen;
    ssize_t got = recvfrom(from_socket, in, sizeof in, 0, (sockaddr*)&from, &len);
    NetAnnouncement a;
    if (got <= 0 || !announcement_read(in, (size_t)got, &a)) continue;
    char address[16];
    inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    int32_t k = 0;
    while (k < SEARCH.count && SEARCH.found[k].a.nonce != a.nonce) ++k;
    if (k == SEARCH.count) {
      // A full list turns away new sessions only; those already listed are still refreshed.
      if (SEARCH.count == NETDISC_FOUND_MAX) continue;
      SEARCH.count++;
      snprintf(SEARCH.found[k].address, sizeof SEARCH.found[k].address, "%s", address);
    } else if (strcmp(address, "127.0.0.1") == 0) {
      // The same session here and on the network: this machine's loopback
      // reaches it whatever its network address.
      snprintf(SEARCH.found[k].address, sizeof SEARCH.found[k].address, "%s", address);
    }
    SEARCH.found[k].a = a;
    SEARCH.found[k].heard = netdisc_time();
  }
  // Sessions not heard lately have gone.
  int32_t kept = 0;
  // Compacts in place: with the second of three expired, the third moves to index 1 and the count
  // becomes 2. Indexes and pointers from netdisc_found may therefore mean another session after a
  // poll.
  for (int32_t k = 0; k < SEARCH.count; ++k)
    if (netdisc_time() - SEARCH.found[k].heard <= keep_ms) SEARCH.found[kept++] = SEARCH.found[k];
  SEARCH.count = kept;
  return SEARCH.count;
}

const NetFound* netdisc_found(int32_t index) {
  return index >= 0 && index < SEARCH.count ? &SEARCH.found[index] : 0;
}

void netdisc_search_close(void) {
  if (SEARCH.socket >= 0) close(SEARCH.socket);
  if (SEARCH.listen >= 0) close(SEARCH.listen);
  SEARCH.socket = SEARCH.listen = -1;
  SEARCH.count = 0;
}
