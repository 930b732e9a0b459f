// child.cpp -- a stand-in for the engine in launcher tests. It does what the
// first line of "child.txt" in its working folder says, and notes where it
// ran and with how many arguments in temp/child_seen.txt:
//   exit N        end with status N
//   ok            write temp/wasok.dat, end with 0
//   crash         die of a segmentation fault
//   sleep MS      wait MS milliseconds, end with 0
//   handover MS   start a copy of itself that lingers MS milliseconds, end at once
// Started as "child linger MS" it waits, writes temp/linger_done and ends.
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

extern char **environ;

static void note(const char *file, const std::string &text)
{
    std::ofstream(file) << text;
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "linger") {
        usleep(std::stoi(argv[2]) * 1000);
        note("temp/linger_done", "done\n");
        return 0;
    }
    char cwd[4096] = {0};
    if (!getcwd(cwd, sizeof cwd - 1))
        cwd[0] = 0;
    note("temp/child_seen.txt", std::string(cwd) + "\n" + std::to_string(argc - 1) + "\n");
    std::ifstream in("child.txt");
    std::string line;
    std::getline(in, line);
    std::istringstream words(line);
    std::string what;
    int n = 0;
    words >> what >> n;
    if (what == "exit")
        return n;
    if (what == "ok") {
        note("temp/wasok.dat", "wasok\r\n");
        return 0;
    }
    if (what == "crash") {
        signal(SIGSEGV, SIG_DFL);
        raise(SIGSEGV);
        return 1;
    }
    if (what == "sleep") {
        usleep(n * 1000);
        return 0;
    }
    if (what == "handover") {
        std::string ms = std::to_string(n);
        char self[4096] = {0};
        if (readlink("/proc/self/exe", self, sizeof self - 1) < 0)
            return 2;
        char *args[] = {self, const_cast<char *>("linger"), ms.data(), nullptr};
        pid_t pid;
        return posix_spawn(&pid, self, nullptr, nullptr, args, environ) == 0 ? 0 : 3;
    }
    return 0;
}
