/*
 * Starts a build program as a child with posix_spawn and tracks it until it is reaped. The
 * constructor merges this process's environment with the given variables, resolves the program
 * against the build's folder, and redirects the three standard streams to files. Wait reaps the
 * child by polling, Stop asks it to end and then forces it, and the destructor kills and reaps any
 * child not yet reaped. The free helpers read /proc and text files, so tests can watch a child
 * from outside.
 */
#include "tests/e2e/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/wait_bound.h"

extern char** environ;

namespace tavrik::test {

std::string ProgramFolder() { return TAVRIK_BIN_DIR "/"; }

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& environment, const std::string& stderrFile,
                           const std::string& stdinFile, const std::string& stdoutFile,
                           const std::string& workingFolder) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        // Entries without '=' are dropped; a variable given in `environment` replaces an inherited
        // one of the same name because it is assigned afterwards.
        if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : environment) merged[key] = value;
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : merged) envStrings.push_back(key + "=" + value);
    std::vector<char*> envp;
    // These pointers point into envStrings, which must stay alive until posix_spawn returns; argv
    // and `all` are tied the same way.
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> all{program.front() == '/' ? program : ProgramFolder() + program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinFile.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // A failed spawn leaves pid_ at -1, so Started is false and Wait, Stop and the destructor do
    // nothing.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    const auto end = tavrik::test::Deadline(timeout);
    while (!exited_) {
        // status_ is kept, so a later Wait skips the loop once exited_ is set and returns the same
        // code.
        const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    // A child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return -1;
}

void ChildProcess::Stop() {
    if (pid_ <= 0 || exited_) return;
    ::kill(pid_, SIGTERM);
    // A child still running ten seconds after SIGTERM is killed outright and reaped.
    if (Wait(std::chrono::seconds(10)) < 0) {
        ::kill(pid_, SIGKILL);
        Wait(std::chrono::seconds(10));
    }
}

bool ProcessRuns(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return false;
    // "pid (name) state ...": the name may hold spaces and ')'.
    const auto close = stat.rfind(')');
    // After the last ')' comes a space and then the one-letter state; "Z" marks a child that has
    // ended but has not yet been reaped.
    return close != std::string::npos && stat.substr(close + 2, 1) != "Z";
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Searching again from at + 1 counts overlaps: "aa" in "aaa" is found at 0 and at 1, giving 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace tavrik::test
