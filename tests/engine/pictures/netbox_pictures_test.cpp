// netbox_pictures_test.cpp -- the "Network connection" box as the user sees
// it: a host of another project is found on the local network, listed and
// marked, the join asks first and then plays; and a search that hears
// nobody asks "Could not find host! Retry?".
#include <gtest/gtest.h>
#include <unistd.h>

#include "pictures_support.h"

namespace {

// Two synchronised particles elements; `flags` for the second. The first
// element's brain records network_mismatch in global 30 and, with `ends`,
// ends the run after 40 ticks.
std::string net_project(int flags, bool ends) {
  std::string p = pictures_project({pictures_record("a", 4, "-", {{33, "1"}, {47, "3"}, {48, "0"}}),
                                    pictures_record("b", 4, "-", {{33, "1"}, {47, std::to_string(flags)}, {48, "1"}})});
  std::string brain = "var t=0\r\nt=t+1\r\nif network_mismatch()=-1\r\nglobal_set(30,1)\r\nendif\r\n";
  if (ends) brain += "if t>40\r\nexit(-2)\r\nendif\r\n";
  p.insert(p.find("@1\r\n"), brain);
  return p;
}

std::string hover(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "300 300 0\n";
  return s;
}
std::string click(int x, int y, const std::string& key = "") {
  return std::to_string(x) + " " + std::to_string(y) + " 1\n" + std::to_string(x) + " " +
         std::to_string(y) + " 0" + key + "\n";
}

const Rgb MARK = {176, 0, 0};  // the red of sessions of another project

TEST(NetBoxPictures, AnotherProjectIsMarkedAndTheJoinAsksFirst) {
  std::string discovery = "ZELKO_NET_DISCOVERY_PORT=" + std::to_string(testenv_free_udp_port());
  std::string port = std::to_string(testenv_free_udp_port());
  std::string host = testenv_fresh_tree();
  testenv_write(host + "projects/n/n.prj", net_project(3, false));
  int host_pid = testenv_start(host, testenv_engine(host),
                               {"--headless", "--project", "projects/n/n.prj", "--steps", "240", "--net",
                                "host:" + port, "--net-name", "Arena", "--dump", host + "dump.txt"},
                               {discovery});
  // This machine's project also synchronises b's status: another identity.
  std::string tree = pictures_tree({{"projects/n/n.prj", net_project(0x103, true)}, {"netmode.ini", "\r\n"}});
  usleep(500 * 1000);  // the host announces itself
  // Connection button, F1 in the choice: the local network; the list
  // fills; the first row; Join.
  std::string script = hover(2) + click(318, 110, " 0 59") + hover(40) + click(318, 160) + hover(1) +
                       click(316, 413) + hover(3);
  ToolRun run = pictures_run(tree, "projects/n/n.prj", 1, 0, script,
                             {discovery, "ZELKO_NET_SIM=latency=20,jitter=5,loss=1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(testenv_wait(host_pid, 30), 0);
  ASSERT_GE((int)run.entry_frame.size(), 49);
  // The box before a connection is chosen, and with the session listed
  // (the computer's name in the name field and the port in the row differ
  // from run to run).
  const std::vector<Mask> name_field = {{186, 368, 560, 392}};
  EXPECT_EQ(picture_check("net_setup_box", run.at_entry(1), 0, 0, name_field), "");
  Picture listed = run.at_entry(44);
  ASSERT_FALSE(listed.empty());
  EXPECT_GT(picture_count(listed, 78, 152, 400, 168, MARK, 40), 40) << "first row marked";
  EXPECT_EQ(picture_count(listed, 78, 176, 560, 192, MARK, 40), 0) << "one session, listed once";
  std::vector<Mask> varying = name_field;
  varying.push_back({440, 150, 560, 170});
  EXPECT_EQ(picture_check("net_session_list", listed, 0, 0, varying), "");
  // The question comes before the join; then the run plays and ends.
  EXPECT_EQ(picture_check("net_join_anyway", run.frame(run.entry_frame.at(48) + 1)), "");
  EXPECT_TRUE(testenv_exists(tree + "temp/wasok.dat"));
  std::string dump = testenv_read(host + "dump.txt");
  EXPECT_NE(dump.find("globals 16 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0"), std::string::npos)
      << "the host's network_mismatch saw the joiner";
  testenv_remove_tree(host);
  testenv_remove_tree(tree);
}

TEST(NetBoxPictures, NobodyHeardAsksToRetry) {
  std::string discovery = "ZELKO_NET_DISCOVERY_PORT=" + std::to_string(testenv_free_udp_port());
  std::string tree = pictures_tree({{"projects/n/n.prj", net_project(3, true)}, {"netmode.ini", "\r\n"}});
  // Searching for longer than 5 s (a pass takes 50 ms or more), then the
  // script ends: Cancel, and the run goes on without the network.
  ToolRun run = pictures_run(tree, "projects/n/n.prj", 1, 0, hover(2) + click(318, 110, " 0 59") + hover(130),
                             {discovery});
  EXPECT_EQ(run.status, 0);
  bool asked = false;
  for (int f = run.entry_frame.at(4); f < run.count && !asked; ++f)
    asked = picture_check("net_retry", run.frame(f)) == "";
  EXPECT_TRUE(asked) << "Could not find host! Retry?";
  EXPECT_TRUE(testenv_exists(tree + "temp/wasok.dat")) << "launched anyway without the network";
  testenv_remove_tree(tree);
}

}  // namespace
