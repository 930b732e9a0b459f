// ports.cpp -- hardware I/O port access through ioperm / iopl, with reads of
// 0 and ignored writes where the system does not grant it.
#include "platform/ports.h"

#include <sys/io.h>

Ports PORTS;

enum { LOW_PORTS = 0x400 };

static uint32_t width_mask(int32_t bytes) {
  return bytes == 1 ? 0xFFu : bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu;
}

// 1 when the process may use the bytes port .. port + bytes - 1.
static int32_t ports_granted(int32_t port, int32_t bytes) {
  if (port + bytes <= LOW_PORTS) {
    for (int32_t p = port; p < port + bytes; ++p) {
      if (PORTS.granted[p] == 0) PORTS.granted[p] = ioperm(p, 1, 1) == 0 ? 1 : 2;
      if (PORTS.granted[p] != 1) return 0;
    }
    return 1;
  }
  if (PORTS.privilege == 0) PORTS.privilege = iopl(3) == 0 ? 1 : -1;
  return PORTS.privilege == 1;
}

uint32_t ports_read(int32_t port, int32_t bytes) {
  port &= 0xFFFF;
  if (PORTS.read_hook) return PORTS.read_hook(port, bytes) & width_mask(bytes);
  if (!ports_granted(port, bytes)) return 0;
  if (bytes == 1) return inb((unsigned short)port);
  if (bytes == 2) return inw((unsigned short)port);
  return inl((unsigned short)port);
}

void ports_write(int32_t port, int32_t bytes, uint32_t value) {
  port &= 0xFFFF;
  value &= width_mask(bytes);
  if (PORTS.write_hook) {
    PORTS.write_hook(port, bytes, value);
    return;
  }
  if (!ports_granted(port, bytes)) return;
  if (bytes == 1) outb((unsigned char)value, (unsigned short)port);
  else if (bytes == 2) outw((unsigned short)value, (unsigned short)port);
  else outl(value, (unsigned short)port);
}
