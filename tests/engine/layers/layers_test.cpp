// The engine's folders as layers: a folder includes headers only from
// itself and from the folders it is allowed to build on. The text library
// is the bottom layer: it builds on nothing else of the engine, so every
// other family can use it without a circle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

struct Layer {
  const char* folder;
  std::set<std::string> builds_on;  // engine folders it may include from
};

TEST(Layers, NoFolderIncludesAHigherOne) {
  const std::vector<Layer> layers = {
      {"text", {}},
  };
  const fs::path engine = fs::path(ZELKO_SOURCE) / "engine";
  std::set<std::string> folders;
  for (auto& e : fs::directory_iterator(engine))
    if (e.is_directory()) folders.insert(e.path().filename().string());
  for (const Layer& layer : layers) {
    int files = 0;
    for (auto& e : fs::recursive_directory_iterator(engine / layer.folder)) {
      std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      ++files;
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        size_t at = line.find("#include \"");
        if (at == std::string::npos) continue;
        std::string target = line.substr(at + 10);
        size_t slash = target.find('/');
        if (slash == std::string::npos) continue;
        std::string folder = target.substr(0, slash);
        if (!folders.count(folder) || folder == layer.folder) continue;
        EXPECT_TRUE(layer.builds_on.count(folder))
            << e.path().lexically_relative(engine).string() << ":" << n << " includes " << folder
            << "/, a layer above " << layer.folder << "/";
      }
    }
    EXPECT_GT(files, 0) << layer.folder << "/ has sources";
  }
}
