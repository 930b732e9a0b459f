// xdisplay.h -- a virtual X display (Xvfb) for tests that run the engine on
// a real X server (empty name where Xvfb or xdotool is not installed), and
// the environment that sends engines started meanwhile to it.
#pragma once
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

#include "testenv.h"

class XDisplay {
 public:
  XDisplay() {
    if (access("/usr/bin/Xvfb", X_OK) || access("/usr/bin/xdotool", X_OK)) return;
    for (int n = 100 + getpid() % 400, tries = 0; tries < 20; ++n, ++tries) {
      if (testenv_exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
          testenv_exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      pid_ = testenv_start("/tmp", "/usr/bin/Xvfb",
                           {":" + std::to_string(n), "-screen", "0", "640x480x24", "-nolisten", "tcp"});
      for (int i = 0; i < 100 && !testenv_exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i)
        usleep(50000);
      if (testenv_exists("/tmp/.X11-unix/X" + std::to_string(n))) {
        name_ = ":" + std::to_string(n);
        return;
      }
    }
  }
  ~XDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  int pid_ = -1;
  std::string name_;
};

// The engine sees the X display and SDL's X11 video while one lives; panel
// messages and picture waits do not wait for a click.
class OnDisplay {
 public:
  explicit OnDisplay(const std::string& display) {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "ZELKO_HEADLESS"}) {
      const char* v = getenv(name);
      saved_[name] = v ? v : "";
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("ZELKO_HEADLESS", "1", 1);
  }
  ~OnDisplay() {
    for (auto& s : saved_) {
      if (s.second.empty()) unsetenv(s.first.c_str());
      else setenv(s.first.c_str(), s.second.c_str(), 1);
    }
  }

 private:
  std::map<std::string, std::string> saved_;
};
