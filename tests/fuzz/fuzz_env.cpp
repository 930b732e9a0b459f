// fuzz_env.cpp -- shared set-up of the fuzz targets.
#include "fuzz_env.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/engine.h"
#include "text/files.h"
#include "text/text.h"

// Gives the targets one engine per process, a place for files and a way to keep seeds. The static
// folder stays empty until the first fuzz_setup call, so later calls return at once. fuzz_file
// runs that set-up itself, while fuzz_seed does nothing unless a seed folder is named.
const std::string& fuzz_setup(void) {
  static std::string folder;
  if (!folder.empty()) return folder;
  engine_memory_init();
  char here[4096];
  folder = getcwd(here, sizeof here) ? std::string(here) + "/" : "./";
  text_set(ENGINE.working_folder, folder.c_str());
  text_set(ENGINE.data_folder, (folder + "data/").c_str());
  ENGINE.headless = 1;
  ENGINE.standalone = 0;
  text* t = text_new();
  text_set(t, (folder + "data/").c_str());
  engine_tables_load(t);
  text_release(t);
  return folder;
}

std::string fuzz_file(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = fuzz_setup() + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = fopen(path.c_str(), "wb");
  if (f) {
    // With size 0 the data pointer is not touched, and opening with "wb" has already left an empty
    // file.
    if (size) fwrite(data, 1, size, f);
    fclose(f);
  }
  return path;
}

void fuzz_fail(const char* what, const std::string& detail) {
  fprintf(stderr, "FUZZ FINDING: %s\n%s\n", what, detail.c_str());
  abort();
}

std::string fuzz_seed_folder(void) {
  const char* s = getenv("ZELKO_FUZZ_SEEDS");
  return s ? std::string(s) + "/" : std::string();
}

void fuzz_seed(const std::string& name, const std::string& bytes) {
  std::string dir = fuzz_seed_folder();
  if (dir.empty()) return;
  std::filesystem::create_directories(dir);
  std::ofstream(dir + name, std::ios::binary) << bytes;
}

std::string fuzz_read(const std::string& path) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
