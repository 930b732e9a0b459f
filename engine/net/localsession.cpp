// localsession.cpp -- one command for a local network session:
//   engine.dll --local-session N --project P [--headless --steps S]
//              [--dump-dir D] [--port PORT] [--net-sim SETTINGS]
// starts a host and N-1 joiners on this machine, each an engine in its own
// instance folder temp/instance<i>/ (links to everything of the
// installation but temp/, a copy of the project's folder, a temp/ of its
// own, so that the one-engine-per-folder lock holds), tiles their windows,
// writes each instance's dump into D/instance<i>.txt and stops them all
// when the host ends.
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/net.h"
#include "platform/process.h"
#include "platform/window.h"

// Runs several engines on one machine as a network session. localsession_main reads the options,
// checks where the project lies, then builds an instance folder for each engine and starts it
// there, the host first and the joiners pointed at its port. An instance shares the installation
// through symbolic links but has its own project copy and temp folder. The command then waits for
// the host to end, stops the others and returns a failing status if there was one.
enum { LOCAL_MAX = 16, LOCAL_GRACE_MS = 10000, LOCAL_TILE_W = 650, LOCAL_TILE_H = 520 };

struct LocalSession {
  int32_t count;             // instances, host included
  std::string project;       // --project, as given
  int32_t headless;
  int32_t steps;             // 0: none
  std::string dump_dir;      // "" none
  int32_t port;
  std::string sim;           // --net-sim, "" none
};

static void localsession_usage(void) {
  fprintf(stderr,
          "usage: engine.dll --local-session N --project PATH [--headless --steps S] [--dump-dir D]\n"
          "                  [--port PORT] [--net-sim SETTINGS]\n");
}

// Takes a whole decimal number within the limits. Missing or empty text and trailing characters,
// as in "12x", are refused, and *out is written only on success.
static int32_t localsession_number(const char* s, int32_t least, int32_t most, int32_t* out) {
  char* end = 0;
  long v = s && *s ? strtol(s, &end, 10) : least - 1;
  if (!s || !*s || *end || v < least || v > most) return 0;
  *out = (int32_t)v;
  return 1;
}

static int32_t localsession_options(int argc, char** argv, LocalSession* o) {
  o->count = 0;
  o->headless = 0;
  o->steps = 0;
  o->port = NET_DEFAULT_PORT;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : 0;
    // The one option without a value, so it is handled before the test that a further word
    // follows.
    if (!strcmp(a, "--headless")) { o->headless = 1; continue; }
    if (!v) return 0;
    ++i;
    if (!strcmp(a, "--local-session")) {
      if (!localsession_number(v, 1, LOCAL_MAX, &o->count)) return 0;
    } else if (!strcmp(a, "--project")) o->project = v;
    else if (!strcmp(a, "--steps")) {
      if (!localsession_number(v, 1, INT_MAX, &o->steps)) return 0;
    } else if (!strcmp(a, "--dump-dir")) o->dump_dir = v;
    else if (!strcmp(a, "--port")) {
      if (!localsession_number(v, 1, 65535, &o->port)) return 0;
    } else if (!strcmp(a, "--net-sim")) o->sim = v;
    else return 0;
  }
  // A headless session must name its number of steps; a windowed one may leave it out.
  return o->count > 0 && !o->project.empty() && (!o->headless || o->steps > 0);
}

// `base` must end in '/', since the two parts are joined as they are.
static std::string localsession_absolute(const std::string& path, const std::string& base) {
  return !path.empty() && path[0] == '/' ? path : base + path;
}

// Removes what an earlier session left in an instance folder: links are
// unlinked (never followed), folders emptied first.
static void localsession_remove(const std::string& path) {
  struct stat st;
  // lstat reports a link as a link. With stat, a link to a folder would be entered and the
  // installation's own files deleted.
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    DIR* d = opendir(path.c_str());
    if (d) {
      while (struct dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
          localsession_remove(path + "/" + e->d_name);
      closedir(d);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

static int32_t localsession_copy_file(const std::string& from, const std::string& to) {
  FILE* in = fopen(from.c_str(), "rb");
  if (!in) return 0;
  FILE* out = fopen(to.c_str(), "wb");
  if (!out) {
    fclose(in);
    return 0;
  }
  char buffer[65536];
  size_t n;
  int32_t ok = 1;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
    if (fwrite(buffer, 1, n, out) != n) ok = 0;
  fclose(in);
  // Buffered bytes may be written only on closing, so a full disk can show up here first.
  if (fclose(out) != 0) ok = 0;
  return ok;
}

// Copies a folder and everything in it (links are copied as links).
static int32_t localsession_copy_tree(const std::string& from, const std::string& to) {
  // A folder that exists already is filled rather than refused.
  if (mkdir(to.c_str(), 0755) != 0 && errno != EEXIST) return 0;
  DIR* d = opendir(from.c_str());
  if (!d) return 0;
  int32_t ok = 1;
  while (struct dirent* e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    std::string a = from + "/" + e->d_name, b = to + "/" + e->d_name;
    struct stat st;
    if (lstat(a.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) ok &= localsession_copy_tree(a, b);
    else if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      // readlink adds no terminating zero, so one byte of the buffer is kept for it.
      ssize_t n = readlink(a.c_str(), target, sizeof target - 1);
      if (n >= 0) {
        target[n] = 0;
        ok &= symlink(target, b.c_str()) == 0;
      }
    } else ok &= localsession_copy_file(a, b);
  }
  closedir(d);
  return ok;
}

// Links every entry of folder `from` into `to` but the ones named in skip.
static int32_t localsession_link_all(const std::string& from, const std::string& to,
                                     const std::vector<std::string>& skip) {
  DIR* d = opendir(from.c_str());
  if (!d) return 0;
  int32_t ok = 1;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool skipped = false;
    for (const std::string& s : skip) skipped |= s == name;
    // The link targets must be absolute, because a relative one would be resolved from the
    // instance folder; `from` starts with the working directory, which getcwd gives in full.
    if (!skipped) ok &= symlink((from + "/" + name).c_str(), (to + "/" + name).c_str()) == 0;
  }
  closedir(d);
  return ok;
}

// Builds temp/instance<i>/ of the installation `home` ('/'-terminated);
// the project's path inside it in *project.
static int32_t localsession_instance(const std::string& home, int32_t i, const std::string& project_file,
                                     std::string* folder, std::string* project) {
  *folder = home + "temp/instance" + std::to_string(i) + "/";
  // The final '/' is cut off, as with it lstat would follow a link of that name.
  localsession_remove(folder->substr(0, folder->size() - 1));
  if (mkdir(folder->c_str(), 0755) != 0) return 0;
  // For /g/projects/maze/a.x the folder is /g/projects/maze, the name is maze, and the path handed
  // back is projects/maze/a.x.
  size_t slash = project_file.rfind('/');
  std::string project_folder = project_file.substr(0, slash);
  std::string name = project_folder.substr(project_folder.rfind('/') + 1);
  std::string projects = *folder + "projects";
  // temp and projects are not linked because the instance makes real folders of those names.
  if (!localsession_link_all(home, *folder, {"temp", "projects"}) || mkdir(projects.c_str(), 0755) != 0 ||
      mkdir((*folder + "temp").c_str(), 0755) != 0)
    return 0;
  // The project's own folder must be skipped: if it were linked, the copy below would go through
  // the link and open the original files for writing. The result is not checked, so an entry that
  // cannot be linked does not stop the instance.
  localsession_link_all(home + "projects", projects, {name});
  if (!localsession_copy_tree(project_folder, projects + "/" + name)) return 0;
  *project = "projects/" + name + project_file.substr(slash);
  return 1;
}

int32_t localsession_main(int argc, char** argv) {
  LocalSession o;
  if (!localsession_options(argc, argv, &o)) {
    localsession_usage();
    return 2;
  }
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return 1;
  std::string home = std::string(cwd) + "/";
  std::string project_file = localsession_absolute(o.project, home);
  char resolved[PATH_MAX];
  // realpath removes links and ".." parts, so that the comparison with `home` below works on plain
  // absolute paths.
  if (!realpath(project_file.c_str(), resolved)) {
    fprintf(stderr, "LOCAL SESSION: project not found: %s\n", o.project.c_str());
    return 3;
  }
  project_file = resolved;
  std::string project_folder = project_file.substr(0, project_file.rfind('/') + 1);
  // A project directly in `home` would make the copy include the instance folder being filled, and
  // one under temp/instance1 would be deleted before it is copied. The 5 is the length of "temp/".
  if (project_folder == home || project_folder.compare(0, home.size() + 5, home + "temp/") == 0) {
    fprintf(stderr, "LOCAL SESSION: the project must lie in a folder of its own: %s\n",
            o.project.c_str());
    return 3;
  }
  mkdir((home + "temp").c_str(), 0755);
  if (!o.dump_dir.empty()) {
    o.dump_dir = localsession_absolute(o.dump_dir, home);
    mkdir(o.dump_dir.c_str(), 0755);
  }
  int32_t columns = 1, desktop_w = 0, desktop_h = 0;
  if (!o.headless && window_desktop_size(&desktop_w, &desktop_h)) columns = desktop_w / LOCAL_TILE_W;
  // At least one column, also because the tile positions divide by it.
  if (columns < 1) columns = 1;

  std::vector<int32_t> pids;
  for (int32_t i = 1; i <= o.count; ++i) {
    std::string folder, project;
    if (!localsession_instance(home, i, project_file, &folder, &project)) {
      fprintf(stderr, "LOCAL SESSION: cannot make the instance folder %stemp/instance%d\n",
              home.c_str(), (int)i);
      break;
    }
    std::string engine = folder + "engine.dll";
    std::string net = i == 1 ? "host:" + std::to_string(o.port)
                             : "join:127.0.0.1:" + std::to_string(o.port);
    // Machine numbers start at 0, which is the host's.
    std::string machine = std::to_string(i - 1);
    std::vector<std::string> words = {engine, o.headless ? "--headless" : "--window", "--project",
                                      project, "--net", net, "--machine", machine};
    if (o.steps) words.insert(words.end(), {"--steps", std::to_string(o.steps)});
    if (!o.dump_dir.empty())
      words.insert(words.end(), {"--dump", o.dump_dir + "/instance" + std::to_string(i) + ".txt"});
    if (!o.sim.empty()) words.insert(words.end(), {"--net-sim", o.sim});
    // The pointers lead into the strings of `words`, so that list must not change from here until
    // the process is started.
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(&w[0]);
    args.push_back(0);
    // On a desktop 1920 wide there are 2 columns, so instance 3 is placed at 0,520, the start of
    // the second row.
    std::string at = "ZELKO_WINDOW_AT=" + std::to_string((i - 1) % columns * LOCAL_TILE_W) + "," +
                     std::to_string((i - 1) / columns * LOCAL_TILE_H);
    std::string windowed = "ZELKO_WINDOWED=1";
    char* env[3] = {&at[0], &windowed[0], 0};
    int32_t pid = process_spawn(folder.c_str(), args.data(), o.headless ? 0 : env);
    if (pid < 0) {
      fprintf(stderr, "LOCAL SESSION: cannot start %s\n", engine.c_str());
      break;
    }
    pids.push_back(pid);
  }
  // After a failed start the engines already running are asked to stop, yet the waits below still
  // run to collect them before 1 is returned.
  if ((int32_t)pids.size() < o.count) {
    for (int32_t pid : pids) process_stop(pid, 0);
  }
  // The host ends the session: then the others are asked to end, and ended
  // when they do not within the grace time.
  int32_t host_status = -1, worst = 0;
  // The 100 ms is the length of one poll, not a limit: the session lasts as long as the host does.
  if (!pids.empty())
    while (!process_ended(pids[0], 100, &host_status)) {
    }
  if (host_status != 0) worst = host_status;
  // All joiners are asked before any is waited for, so they shut down side by side instead of one
  // after another.
  for (size_t k = 1; k < pids.size(); ++k) process_stop(pids[k], 0);
  for (size_t k = 1; k < pids.size(); ++k) {
    int32_t status;
    if (!process_ended(pids[k], LOCAL_GRACE_MS, &status)) {
      process_stop(pids[k], 1);
      process_ended(pids[k], LOCAL_GRACE_MS, &status);
    }
    // The first failure is kept, and one of the host takes precedence over those of the joiners.
    if (status != 0 && worst == 0) worst = status;
  }
  if ((int32_t)pids.size() < o.count) return 1;
  // A negative status cannot serve as an exit code and is returned as 1.
  return worst < 0 ? 1 : worst;
}
