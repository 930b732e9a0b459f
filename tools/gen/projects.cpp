// projects.cpp -- writes projects/myprj/default_.prj, the project a new
// list entry of the Compiler names and the editor falls back to: the
// single default camera of a project that does not exist yet, as the
// engine saves it, with its empty collision map.
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <vector>

static const char PROJECT[] =
    ";\r\n"
    "1\r\n"
    "Camera|./cameras/default_.03d|./sounds/null_.wav|-|0|0|0|0|0|0|0.000|0|0.000|0|0|0|0.000|0.000|0.000|0|0|0|"
    "0.000|0.000|0.000|0|0|0|0|0|1|0|1|0|1/1/2/1020|0|160/120/479/359/0/20&40/7|0/1|4096/2/50/0|14815378\r\n"
    "|1|\r\n"
    "@0\r\n";

static int write_file(const std::string& path, const void* data, size_t n) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  int ok = fwrite(data, 1, n, f) == n;
  return fclose(f) == 0 && ok;
}

int main(int argc, char** argv) {
  if (argc < 2) { fprintf(stderr, "usage: gen_projects ROOT\n"); return 2; }
  std::string folder = std::string(argv[1]) + "/projects/myprj/";
  mkdir((std::string(argv[1]) + "/projects").c_str(), 0777);
  mkdir(folder.c_str(), 0777);
  std::vector<unsigned char> map(65536, 0);
  int ok = write_file(folder + "default_.prj", PROJECT, sizeof PROJECT - 1);
  ok = write_file(folder + "default_.col", map.data(), map.size()) && ok;
  if (!ok) fprintf(stderr, "gen_projects: cannot write %s\n", folder.c_str());
  return ok ? 0 : 1;
}
