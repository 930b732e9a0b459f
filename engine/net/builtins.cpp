// builtins.cpp -- the network built-ins: machine number, ownership, the
// activity of other machines, the mismatch flag, network mode and host.
#include "brain/builtins/builtins.h"
#include "net/net.h"
#include "project/slot.h"
#include "replay/replay.h"

int32_t net_builtin_host(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  std::lock_guard<std::mutex> g(NET_LOCK);
  return replay_value(RV_NET, NET.host);
}

int32_t net_builtin_machine_number(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return NET.machine;
}

// Numbers run 0..100: larger ones are cut to 100, negative ones (which
// would name no activity counter) to 0.
int32_t net_builtin_machine_number_set(int32_t*, int32_t n, int32_t, int32_t, int32_t, int32_t) {
  std::lock_guard<std::mutex> g(NET_LOCK);
  NET.machine = n > 100 ? 100 : n < 0 ? 0 : n;
  NET.own_number_seen = 0;
  return NET.machine;
}

int32_t net_builtin_machine_status(int32_t*, int32_t m, int32_t, int32_t, int32_t, int32_t) {
  std::lock_guard<std::mutex> g(NET_LOCK);
  int32_t status = m == NET.machine ? (NET.own_number_seen ? 2 : 1)
                 : m < 0 || m >= NET_MACHINES ? 0 : NET.activity[m];
  return replay_value(RV_NET, status);
}

int32_t net_builtin_machine_element(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  return slot_checked(e)[W_OWNER];
}

int32_t net_builtin_network_mode(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return NET.active;
}

int32_t net_builtin_network_mismatch(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  std::lock_guard<std::mutex> g(NET_LOCK);
  return replay_value(RV_NET, NET.mismatch);
}
