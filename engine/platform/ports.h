// ports.h -- hardware I/O ports for the input_ and output_ built-ins. Access
// is asked of the system (ioperm for ports below 0x400, the I/O privilege
// level above) the first time a port is used; without it reads give 0 and
// writes are ignored.
#pragma once
#include <stdint.h>

struct Ports {
  // When set, every read and write goes here instead of the hardware
  // (tests, and machines where the ports are emulated). bytes is 1, 2 or 4.
  uint32_t (*read_hook)(int32_t port, int32_t bytes);
  void (*write_hook)(int32_t port, int32_t bytes, uint32_t value);
  int32_t privilege;            // 0 not asked, 1 granted, -1 refused (ports >= 0x400)
  uint8_t granted[0x400];       // per low port: 0 not asked, 1 granted, 2 refused
};
extern Ports PORTS;

// Reads 1, 2 or 4 bytes from port (low 16 bits), zero-extended; 0 without access.
uint32_t ports_read(int32_t port, int32_t bytes);
// Writes the low 1, 2 or 4 bytes of value; nothing without access.
void ports_write(int32_t port, int32_t bytes, uint32_t value);
