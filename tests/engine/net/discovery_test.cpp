// discovery_test.cpp -- what a searching machine makes of the datagrams it
// hears on the discovery port: announcements are listed with clean names,
// anything cut short, too long or without a port is ignored.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/net_discovery.h"
#include "testenv.h"

namespace {

std::vector<uint8_t> announcement(uint16_t port, uint32_t nonce, const std::string& session,
                                  const std::string& project) {
  std::vector<uint8_t> b = {'Z', 'K', 'D', '1', 'A', (uint8_t)port, (uint8_t)(port >> 8), 7, 0, 0, 0, 3, 97};
  for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(nonce >> (8 * i)));
  b.push_back((uint8_t)session.size());
  b.insert(b.end(), session.begin(), session.end());
  b.push_back((uint8_t)project.size());
  b.insert(b.end(), project.begin(), project.end());
  return b;
}

TEST(Discovery, AnnouncementsAreCheckedBeforeTheyAreListed) {
  int port = testenv_free_udp_port();
  setenv("ZELKO_NET_DISCOVERY_PORT", std::to_string(port).c_str(), 1);
  ASSERT_TRUE(netdisc_search_open());
  std::vector<uint8_t> good = announcement(5000, 1, "Arena", "race");
  std::vector<uint8_t> cut = announcement(5001, 2, "cut", "short");
  cut.resize(cut.size() - 2);
  std::vector<uint8_t> long_name = announcement(5002, 3, "x", "y");
  long_name[17] = 250;  // a name longer than the datagram
  std::vector<std::vector<uint8_t>> sent = {
      good, cut, long_name,
      announcement(0, 4, "no port", "p"),
      {'Z', 'K', 'D', '1', 'Q'},                       // a request, not an answer
      std::vector<uint8_t>(300, 'A'),                  // noise
      announcement(5000, 1, "Ar\x01" "ena again|", "race"),  // the same session again, renamed
  };
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons((uint16_t)port);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  for (const auto& d : sent) sendto(s, d.data(), d.size(), 0, (sockaddr*)&to, sizeof to);
  close(s);
  int32_t n = 0;
  for (int k = 0; k < 10; ++k) n = netdisc_search_poll(0, 50, 60000);
  ASSERT_EQ(n, 1);
  const NetFound* f = netdisc_found(0);
  EXPECT_STREQ(f->a.session, "Arena again") << "listed once, control bytes and '|' dropped";
  EXPECT_STREQ(f->a.project, "race");
  EXPECT_EQ(f->a.port, 5000);
  EXPECT_EQ(f->a.identity, 7);
  EXPECT_EQ(f->a.players, 3);
  EXPECT_EQ(f->a.free_places, 97);
  EXPECT_STREQ(f->address, "127.0.0.1");
  EXPECT_EQ(netdisc_found(1), nullptr);
  netdisc_search_close();
  unsetenv("ZELKO_NET_DISCOVERY_PORT");
}

}  // namespace
