// fuzz_env.h -- what every fuzz target shares: the engine's blocks and a
// private working folder (once per process), files written there, and the
// seed files a target may write for its corpus.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

// Sets up once: engine memory, headless, the working folder (the current
// folder, which run.sh makes a copy of the installation folder). Returns
// the working folder, '/'-terminated.
const std::string& fuzz_setup(void);
// Writes bytes to a file below the working folder; returns its full path.
std::string fuzz_file(const std::string& name, const uint8_t* data, size_t size);
// Stops the run with a message (a finding of the property checks).
void fuzz_fail(const char* what, const std::string& detail);
// The seed folder when run.sh asks for seeds (ZELKO_FUZZ_SEEDS), else "".
std::string fuzz_seed_folder(void);
void fuzz_seed(const std::string& name, const std::string& bytes);
std::string fuzz_read(const std::string& path);
