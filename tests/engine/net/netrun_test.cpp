// netrun_test.cpp -- network play of real engines on loopback: a local
// session of three machines whose elements move by brains (each element
// owned by another machine), with and without simulated latency and loss;
// globals owned by each machine; a joiner leaving and coming back; the host
// leaving; two projects whose synchronisation differs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/net_discovery.h"
#include "testenv.h"
#include "../run/runkit.h"
#include "../run/runkit.cpp"  // the project writer and dump reader of the run tests

namespace {

const int32_t SPEED = 13;  // element k moves SPEED * (k + 1) along x per tick, 7 back along z

// Mover k, owned by machine k, moves while its own tick count is below
// stop[k]; element 0 also publishes globals: 10 + m (owned by machine m,
// synchronised) = 100 + m, and local ones: 20 + m = host() at tick 200,
// 30 = 1 once network_mismatch was seen.
std::string net_project(const std::vector<int32_t>& stop, int32_t flags = 3) {
  std::vector<RunElement> elements;
  for (size_t k = 0; k < stop.size(); ++k) {
    std::string brain = "var t=0\nt=t+1\nif t<" + std::to_string(stop[k]) +
                        "\nposition_x_set(element,position_x(element)+" +
                        std::to_string(SPEED * (int)(k + 1)) +
                        ")\nposition_z_set(element,position_z(element)-7)\nendif\n";
    if (k == 0)
      brain += "global_set(10+machine_number(),100+machine_number())\n"
               "if t=200\nglobal_set(20+machine_number(),host())\nendif\n"
               "if network_mismatch()=-1\nglobal_set(30,1)\nendif\n";
    elements.push_back({"mover" + std::to_string(k), brain});
  }
  std::string text = runkit_project(elements);
  // Fields 41-50 with the synchronisation (47) and the owner (48); the
  // settings line names the synchronised globals.
  std::string out;
  size_t at = 0;
  for (size_t k = 0; k < stop.size(); ++k) {
    size_t end = text.find("\r\n", text.find(runkit_record(elements[k]), at));
    out += text.substr(at, end - at) + "|0|1000|1000|1000|0|0|" +
           std::to_string(k == 1 ? flags : 3) + "|" + std::to_string(k) + "|0|0";
    at = end;
  }
  out += text.substr(at);
  size_t settings = out.find("||\r\n");
  out.replace(settings, 4, "||10,11(1),12(2)\r\n");
  return out;
}

std::string write_project(const std::string& tree, const std::string& text) {
  testenv_write(tree + "projects/t/t.prj", text);
  return "projects/t/t.prj";
}

int32_t final_x(int32_t k, int32_t stop) { return SPEED * (k + 1) * (stop - 1); }
int32_t final_z(int32_t stop) { return -7 * (stop - 1); }

// Every dump holds every mover where its owner left it.
void expect_agree(const std::vector<Dump>& dumps, const std::vector<int32_t>& stop, const std::string& what) {
  for (size_t i = 0; i < dumps.size(); ++i) {
    ASSERT_TRUE(dumps[i].read) << what << ": instance " << i + 1 << " wrote no dump";
    ASSERT_EQ(dumps[i].elements.size(), stop.size()) << what;
    for (size_t k = 0; k < stop.size(); ++k) {
      EXPECT_EQ(dumps[i].elements[k].position[0], final_x((int32_t)k, stop[k]))
          << what << ": instance " << i + 1 << " element " << k;
      EXPECT_EQ(dumps[i].elements[k].position[2], final_z(stop[k]))
          << what << ": instance " << i + 1 << " element " << k;
    }
  }
}

TEST(LocalSession, ThreeMachinesAgreeWithAndWithoutSimulatedConditions) {
  const std::vector<int32_t> stop = {45, 45, 45};  // 1.5 s of moves, then 13.5 s to agree
  struct Case {
    const char* what;
    const char* sim;
    std::string tree = "";
    int pid = -1;
  } cases[] = {{"plain loopback", ""}, {"150 +- 30 ms latency and 5 % loss", "latency=150,jitter=30,loss=5"}};
  for (Case& c : cases) {  // both sessions at once, on ports of their own
    c.tree = testenv_fresh_tree();
    std::string project = write_project(c.tree, net_project(stop));
    std::vector<std::string> args = {"--local-session", "3", "--project", project, "--headless",
                                     "--steps", "450", "--dump-dir", "temp/dumps",
                                     "--port", std::to_string(testenv_free_udp_port())};
    if (*c.sim) args.insert(args.end(), {"--net-sim", c.sim});
    c.pid = testenv_start(c.tree, testenv_engine(c.tree), args);
  }
  for (Case& c : cases) {
    EXPECT_EQ(testenv_wait(c.pid, 60), 0) << c.what;
    std::vector<Dump> dumps;
    for (int i = 1; i <= 3; ++i)
      dumps.push_back(runkit_read_dump(c.tree + "temp/dumps/instance" + std::to_string(i) + ".txt"));
    expect_agree(dumps, stop, c.what);
    for (size_t i = 0; i < dumps.size(); ++i) {
      // Each machine's global reached every machine; the host alone hosts.
      for (int m = 0; m < 3; ++m) EXPECT_EQ(dumps[i].globals[10 + m], 100 + m) << c.what << " " << i;
      EXPECT_EQ(dumps[i].globals[20 + i], i == 0 ? -1 : 0) << c.what << " " << i;
      EXPECT_EQ(dumps[i].globals[30], 0) << c.what << ": no mismatch in one project";
    }
    // Every instance ran in a folder of its own with its own temp/.
    for (int i = 1; i <= 3; ++i)
      EXPECT_TRUE(testenv_exists(c.tree + "temp/instance" + std::to_string(i) + "/temp/wasok.dat")) << c.what;
    testenv_remove_tree(c.tree);
  }
}

struct Machine {
  std::string tree;
  int pid = -1;
  Dump dump;
};

// Starts an engine in a fresh tree with the project and network options.
void start(Machine& m, const std::string& project_text, const std::vector<std::string>& options,
           const std::vector<std::string>& env = {}) {
  if (m.tree.empty()) m.tree = testenv_fresh_tree();
  std::vector<std::string> args = {"--headless", "--project", write_project(m.tree, project_text),
                                   "--dump", m.tree + "dump.txt"};
  args.insert(args.end(), options.begin(), options.end());
  m.pid = testenv_start(m.tree, testenv_engine(m.tree), args, env);
}

// A discovery port of the test's own, for this process and (the returned
// environment entry) the engines it starts.
std::string discovery_port() {
  std::string port = std::to_string(testenv_free_udp_port());
  setenv("ZELKO_NET_DISCOVERY_PORT", port.c_str(), 1);
  return "ZELKO_NET_DISCOVERY_PORT=" + port;
}

// The sessions this process hears on the discovery port within ms.
std::vector<NetFound> search(int32_t ms) {
  std::vector<NetFound> found;
  if (!netdisc_search_open()) return found;
  uint32_t start = netdisc_time();
  int32_t n = 0;
  for (int32_t ask = 1; netdisc_time() - start < (uint32_t)ms; ask = 0) n = netdisc_search_poll(ask, 50, 60000);
  for (int32_t k = 0; k < n; ++k) found.push_back(*netdisc_found(k));
  netdisc_search_close();
  return found;
}

void finish(Machine& m, const char* what) {
  EXPECT_EQ(testenv_wait(m.pid, 60), 0) << what;
  m.dump = runkit_read_dump(m.tree + "dump.txt");
}

TEST(NetworkRun, JoinerLeavesAndComesBack) {
  // Machine 1 leaves after 40 steps, its mover half way; it comes back and
  // finishes: everyone sees the mover's end, and the one that came back
  // has everyone else's.
  const std::vector<int32_t> stop = {60, 60, 60};
  const std::string project = net_project(stop);
  std::string port = std::to_string(testenv_free_udp_port()), join = "join:127.0.0.1:" + port;
  Machine host, a, b;
  start(host, project, {"--net", "host:" + port, "--machine", "0", "--steps", "330"});
  start(a, project, {"--net", join, "--machine", "1", "--steps", "40"});
  start(b, project, {"--net", join, "--machine", "2", "--steps", "300"});
  finish(a, "first visit");
  ASSERT_TRUE(a.dump.read);
  EXPECT_LT(a.dump.elements[1].position[0], final_x(1, 60));
  start(a, project, {"--net", join, "--machine", "1", "--steps", "180"});
  finish(a, "second visit");
  finish(b, "joiner");
  finish(host, "host");
  expect_agree({host.dump, a.dump, b.dump}, stop, "after coming back");
  for (Machine* m : {&host, &a, &b}) testenv_remove_tree(m->tree);
}

TEST(NetworkRun, HostLeavesAndTheFirstJoinerTakesOver) {
  // The host leaves after 120 steps; machine 1's mover goes on for 150
  // ticks. The first joiner becomes the host and sends the host's mover;
  // machine 2 still gets machine 1's last moves.
  const std::vector<int32_t> stop = {30, 150, 60};
  const std::string project = net_project(stop);
  std::string port = std::to_string(testenv_free_udp_port()), join = "join:127.0.0.1:" + port;
  Machine host, a, b;
  std::string discovery = discovery_port();
  start(host, project, {"--net", "host:" + port, "--machine", "0", "--steps", "120"}, {discovery});
  start(a, project, {"--net", join, "--machine", "1", "--steps", "300"}, {discovery});
  usleep(1500 * 1000);  // b joins after a, so a has the lower player number
  start(b, project, {"--net", join, "--machine", "2", "--steps", "300"}, {discovery});
  finish(host, "host");
  // The new host announces the session, at its own port, with everyone left.
  std::vector<NetFound> found = search(1500);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].a.port, std::stoi(port));
  EXPECT_EQ(found[0].a.players, 2);
  EXPECT_STREQ(found[0].a.project, "t");
  finish(a, "first joiner");
  finish(b, "second joiner");
  expect_agree({a.dump, b.dump}, stop, "after the host left");
  ASSERT_TRUE(host.dump.read);
  EXPECT_LT(host.dump.elements[1].position[0], final_x(1, 150)) << "the host left before the end";
  EXPECT_EQ(a.dump.globals[21], -1) << "the first joiner hosts";
  EXPECT_EQ(b.dump.globals[22], 0) << "the second does not";
  for (Machine* m : {&host, &a, &b}) testenv_remove_tree(m->tree);
}

TEST(NetworkRun, TwoHostsOnOneMachineAreBothFound) {
  std::string discovery = discovery_port();
  const std::string project = net_project({30, 30});
  int one = testenv_free_udp_port(), two = testenv_free_udp_port();
  Machine h1, h2;
  start(h1, project, {"--net", "host:" + std::to_string(one), "--net-name", "One", "--steps", "60"}, {discovery});
  start(h2, project, {"--net", "host:" + std::to_string(two), "--net-name", "Two", "--steps", "60"}, {discovery});
  usleep(300 * 1000);
  std::vector<NetFound> found = search(800);
  finish(h1, "first host");
  finish(h2, "second host");
  ASSERT_EQ(found.size(), 2u) << "each once, though heard on two addresses";
  if (std::string(found[0].a.session) != "One") std::swap(found[0], found[1]);
  EXPECT_STREQ(found[0].a.session, "One");
  EXPECT_STREQ(found[1].a.session, "Two");
  EXPECT_EQ(found[0].a.port, one);
  EXPECT_EQ(found[1].a.port, two);
  EXPECT_EQ(found[0].a.identity, found[1].a.identity) << "one project";
  EXPECT_NE(found[0].a.identity, 0);
  EXPECT_EQ(found[0].a.players, 1);
  EXPECT_EQ(found[0].a.free_places, 99);
  for (Machine* m : {&h1, &h2}) testenv_remove_tree(m->tree);
}

TEST(NetworkRun, DifferentSynchronisationIsReportedOnBothSides) {
  // The joiner's project also synchronises mover 1's status: another sync
  // identity. Both brains see network_mismatch; the run still goes on.
  const std::vector<int32_t> stop = {30, 30};
  std::string port = std::to_string(testenv_free_udp_port());
  Machine host, a;
  start(host, net_project(stop), {"--net", "host:" + port, "--machine", "0", "--steps", "120"});
  start(a, net_project(stop, 0x103), {"--net", "join:127.0.0.1:" + port, "--machine", "1", "--steps", "90"});
  finish(a, "joiner");
  finish(host, "host");
  EXPECT_EQ(host.dump.globals[30], 1);
  EXPECT_EQ(a.dump.globals[30], 1);
  expect_agree({host.dump, a.dump}, stop, "different identities");
  for (Machine* m : {&host, &a}) testenv_remove_tree(m->tree);
}

TEST(NetworkRun, AJoinersRecordingReplaysWithoutTheNetwork) {
  // The joiner records its network play; replayed headless with no network
  // at all it goes through the same states and ends with the same dump:
  // what the host sent comes from the recording.
  const std::vector<int32_t> stop = {40, 40};
  const std::string project = net_project(stop);
  std::string port = std::to_string(testenv_free_udp_port());
  Machine host, a;
  a.tree = testenv_fresh_tree();
  start(host, project, {"--net", "host:" + port, "--machine", "0", "--steps", "150"});
  start(a, project, {"--net", "join:127.0.0.1:" + port, "--machine", "1", "--steps", "120", "--record",
                     a.tree + "run.rep", "--trace", a.tree + "t0.txt"});
  finish(a, "joiner");
  finish(host, "host");
  expect_agree({host.dump, a.dump}, stop, "the recorded session");
  EXPECT_NE(testenv_read(a.tree + "run.rep").find("\nx "), std::string::npos) << "received records";
  EXPECT_EQ(testenv_run(a.tree, testenv_engine(a.tree),
                        {"--headless", "--project", "projects/t/t.prj", "--replay", a.tree + "run.rep",
                         "--trace", a.tree + "t1.txt", "--dump", a.tree + "d1.txt"}), 0);
  EXPECT_EQ(testenv_read(a.tree + "t1.txt"), testenv_read(a.tree + "t0.txt"));
  EXPECT_EQ(testenv_read(a.tree + "d1.txt"), testenv_read(a.tree + "dump.txt"));
  EXPECT_EQ(runkit_read_dump(a.tree + "d1.txt").globals[10], 100) << "the host's global, from the file";
  for (Machine* m : {&host, &a}) testenv_remove_tree(m->tree);
}

}  // namespace
