// testenv.cpp -- temporary installation folders and program runs for tests.
#include "testenv.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;
namespace fs = std::filesystem;

std::string testenv_fresh_tree() {
  char pattern[] = "/tmp/zelko-test-XXXXXX";
  char* dir = mkdtemp(pattern);
  if (!dir) return "";
  fs::copy(ZELKO_ROOT, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The built folder may have been used (editor, test runs): what those runs
  // leave behind is no part of a fresh installation.
  std::string root = std::string(dir) + "/";
  std::error_code ignored;
  for (auto& e : fs::directory_iterator(root + "temp", ignored)) fs::remove_all(e.path(), ignored);
  for (const char* f : {"runmode.ini", "netmode.ini", "quality.dat", "data/zelko.ini", "data/curpaths.ini"})
    fs::remove(root + f, ignored);
  return root;
}

std::string testenv_read(const std::string& path, bool* exists) {
  std::ifstream in(path, std::ios::binary);
  if (exists) *exists = bool(in);
  if (!in) return "";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void testenv_write(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool testenv_exists(const std::string& path) { return fs::exists(path); }

std::string testenv_engine(const std::string& tree) { return tree + "engine.dll"; }

int testenv_start(const std::string& folder, const std::string& program,
                  const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.push_back(*e);
  for (auto& e : env) envs.push_back(e);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    int null_in = open("/dev/null", O_RDONLY);
    if (null_in >= 0) dup2(null_in, 0);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

int testenv_wait(int pid, int timeout_seconds) {
  int status = 0;
  for (int i = 0; i < timeout_seconds * 100; ++i) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    struct timespec ts{0, 10 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -2;  // timed out
}

int testenv_run(const std::string& folder, const std::string& program,
                const std::vector<std::string>& args, const std::vector<std::string>& env,
                int timeout_seconds) {
  return testenv_wait(testenv_start(folder, program, args, env), timeout_seconds);
}

void testenv_remove_tree(const std::string& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// A free UDP port below the range the system hands out to client sockets
// (32768 and up), so that no socket of a test running beside this one can
// take it between this call and the engine's bind; picked at random, so two
// tests rarely try the same one.
int testenv_free_udp_port() {
  static unsigned seed = (unsigned)getpid() * 2654435761u ^ (unsigned)time(nullptr);
  for (int attempt = 0; attempt < 200; ++attempt) {
    seed = seed * 1103515245u + 12345u;
    int port = 20000 + (int)((seed >> 8) % 12000);
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons((uint16_t)port);
    int ok = bind(s, (sockaddr*)&a, sizeof a) == 0;
    close(s);
    if (ok) return port;
  }
  return 0;
}
