// testenv.h -- helpers for tests that run real programs in a fresh copy of
// the installation folder.
#pragma once
#include <string>
#include <vector>

// A new temporary folder holding a copy of the built installation folder.
std::string testenv_fresh_tree();
// Reads a whole file; "" when missing. Sets *exists when given.
std::string testenv_read(const std::string& path, bool* exists = nullptr);
void testenv_write(const std::string& path, const std::string& content);
bool testenv_exists(const std::string& path);
// Runs a program with arguments in a working folder, waits, returns the exit
// status (or 128 + signal). Environment additions are "NAME=value" entries.
int testenv_run(const std::string& folder, const std::string& program,
                const std::vector<std::string>& args = {},
                const std::vector<std::string>& env = {}, int timeout_seconds = 60);
// Starts a program without waiting; returns its pid.
int testenv_start(const std::string& folder, const std::string& program,
                  const std::vector<std::string>& args = {},
                  const std::vector<std::string>& env = {});
// Waits for a started program; returns its status as testenv_run does.
int testenv_wait(int pid, int timeout_seconds = 60);
// Path of the engine program inside an installation folder.
std::string testenv_engine(const std::string& tree);
// Removes a folder and everything in it.
void testenv_remove_tree(const std::string& folder);
// A UDP port on loopback that is free now (for engines under test to listen on).
int testenv_free_udp_port();
