// fuzz_wav.cpp -- the RIFF/WAVE header and chunk reader.
#include <filesystem>

#include "fuzz_env.h"
#include "media/sound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& wf = fuzz_setup();
  if (!fuzz_seed_folder().empty())
    for (auto& e : std::filesystem::directory_iterator(wf + "sounds"))
      if (e.path().extension() == ".wav" && e.file_size() < 200000)
        fuzz_seed(e.path().filename().string(), fuzz_read(e.path().string()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WaveInfo info;
  if (wave_parse(data, (int32_t)size, &info)) {
    // The samples it names must lie inside the file.
    static volatile uint32_t sum;
    for (int32_t i = 0; i < info.data_bytes; ++i) sum = sum + data[info.data_offset + i];
  }
  return 0;
}
