/*
 * Shows open and save file dialogs by running a dialog program as a child process and taking the
 * chosen path from its standard output. ShowFileDialog takes the provider, wait and log from one
 * process-wide Service under its mutex, looking up the desktop's provider once on first use, then
 * calls the provider's Run outside the lock. The zenity and kdialog providers turn the request
 * into arguments for RunProgram and add the default extension to a chosen path. The scripted
 * provider replays queued answers instead. Outcomes other than a choice or a cancellation are
 * logged.
 */
#include "platform/dialogs/file_dialog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/os/debug_trace.h"
#include "platform/files/utf8.h"

// posix_spawnp takes the environment explicitly; passing this gives the dialog program the same
// environment as this process.
extern char** environ;

namespace tavrik::dialogs {
namespace {

// Strips spaces and tabs at both ends, so "  *.txt\t" gives "*.txt"; an empty or all-blank string
// gives an empty result.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Only a Save with a non-empty, wildcard-free extension changes the path, and only when the last
// path component has no dot. With ".json", "/home/a/profile" becomes "/home/a/profile.json", while
// "/home/a/profile.bak" and "/home/a/.cfg" stay as they are.
std::string WithDefaultExtension(const FileDialogRequest& request, std::string path) {
    std::string ext = request.default_extension;
    if (request.kind != FileDialogKind::Save || ext.empty() || HasWildcard(ext)) return path;
    if (ext.front() == '.') ext.erase(0, 1);
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + "." + ext;
}

// The default wait has no timeout and retries on EINTR. It returns true even when poll fails,
// leaving the read that follows to report the error.
bool BlockUntilReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    return true;
}

// Ends the dialog program given up on: the whole process group it leads, so
// that a wrapper script takes its dialog along.  A program that ignores the
// request is killed after a grace period, so that the caller never hangs.
void EndDialogProgram(pid_t pid) {
    // The negative pid addresses the process group, which exists because RunProgram makes the
    // child lead a group of its own.
    kill(-pid, SIGTERM);
    // 100 steps of 20 ms make a grace period of about two seconds.
    constexpr int kGraceSteps = 100;  // of 20 ms
    for (int step = 0; step < kGraceSteps; ++step) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        // Stops when the child is reaped, or when waitpid fails for another reason than EINTR (no
        // such child left); SIGKILL is then not sent.
        if (done == pid || (done < 0 && errno != EINTR)) return;
        usleep(20 * 1000);
    }
    kill(-pid, SIGKILL);
    // Blocks until the killed child is reaped, so no zombie remains.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Runs the dialog program; its standard output is the chosen path.
FileDialogResult RunProgram(const std::string& name, const std::vector<std::string>& args, const WaitReadable& wait,
                            const std::function<void(int pid)>& started) {
    FileDialogResult result;
    int out[2];
    // With O_CLOEXEC, both pipe ends close at exec in the child. Only the dup2 copy on its
    // standard output survives, because dup2 does not carry the flag. The child therefore holds no
    // read end.
    if (pipe2(out, O_CLOEXEC) != 0) {
        result.reason = name + ": cannot create a pipe: " + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    // argv points into the strings of args, which must outlive the spawn. args[0] is the program
    // that posix_spawnp searches on PATH.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The program's blocked signals (platform/os/termination_signals.h) are
    // not the dialog's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A group of its own, which can be ended whole when the dialog is given
    // up.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must close now, or the read below would never see end of file after
    // the child exits.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        // posix_spawnp returns its error number rather than setting errno, hence strerror(rc).
        result.reason = name + ": cannot start " + args[0] + ": " + std::strerror(rc);
        return result;
    }
    // Called before any reading, so the caller knows the pid while the dialog is still up.
    if (started) started(static_cast<int>(pid));
    std::string text;
    char buffer[4096];
    for (;;) {
        // A wait given by the caller replaces the blocking default. When it answers false, the
        // read end is closed and the whole process group ended before returning with no choice.
        if (!(wait ? wait : WaitReadable(BlockUntilReadable))(out[0])) {
            close(out[0]);
            EndDialogProgram(pid);
            result.reason = name + " closed unanswered: the dialog was given up";
            return result;
        }
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            // Reading stops once more than 1 MiB has arrived; the output then fails the checks
            // below.
            if (text.size() > (1u << 20)) break;  // no path is that long
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 means every writer has closed the pipe; a failure other than EINTR also ends
        // reading.
        break;
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has no exit status and is reported as -1, taking the failure
    // branch.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Output "/tmp/a.txt\r\n" with status 0 loses its line ending and is chosen. A relative path
    // or several lines with status 0 fall to the failure branch.
    if (code == 0 && !text.empty() && text.find('\n') == std::string::npos && text.front() == '/') {
        result.chosen = true;
        result.path = text;
    } else if (code == 1 || (code == 0 && text.empty())) {
        // The word "cancelled" is what ShowFileDialog looks for to leave the result out of the
        // log.
        result.reason = "cancelled by the user";
    } else {
        result.reason = name + " failed (exit status " + std::to_string(code) + ")";
    }
    return result;
}

class ZenityProvider : public FileDialogProvider {
public:
    explicit ZenityProvider(std::string program) : program_(std::move(program)) {}
    std::string Name() const override { return "zenity"; }
    FileDialogResult Run(const FileDialogRequest& request, const WaitReadable& wait) override {
        std::vector<std::string> args{program_, "--file-selection"};
        if (request.kind == FileDialogKind::Save) {
            args.push_back("--save");
            if (request.confirm_overwrite) args.push_back("--confirm-overwrite");
        }
        args.push_back("--title=" + request.title);
        for (const FileFilter& f : request.filters) {
            // Gives one argument per filter, for example "--file-filter=Profile Files(*.json) |
            // *.json".
            std::string arg = "--file-filter=" + f.description + " |";
            for (const std::string& p : f.patterns) arg += " " + p;
            args.push_back(arg);
        }
        // A zero owner_window means no owner, and then no --attach is passed.
        if (request.owner_window) args.push_back("--attach=" + std::to_string(request.owner_window));
        FileDialogResult result = RunProgram(Name(), args, wait, request.on_started);
        if (result.chosen) result.path = WithDefaultExtension(request, result.path);
        return result;
    }

private:
    std::string program_;
};

class KdialogProvider : public FileDialogProvider {
public:
    explicit KdialogProvider(std::string program) : program_(std::move(program)) {}
    std::string Name() const override { return "kdialog"; }
    FileDialogResult Run(const FileDialogRequest& request, const WaitReadable& wait) override {
        std::vector<std::string> args{program_};
        args.push_back(request.kind == FileDialogKind::Save ? "--getsavefilename" : "--getopenfilename");
        const char* home = std::getenv("HOME");
        // kdialog takes a start directory after the mode: HOME, or "." when HOME is unset or
        // empty.
        args.push_back(home && *home ? home : ".");
        std::string filter;
        for (const FileFilter& f : request.filters) {
            // Filters are joined by newlines, each as "description (pat1 pat2)". With no filters,
            // an empty argument is still passed in this position.
            if (!filter.empty()) filter += "\n";
            filter += f.description + " (";
            for (std::size_t i = 0; i < f.patterns.size(); ++i) filter += (i ? " " : "") + f.patterns[i];
            filter += ")";
        }
        args.push_back(filter);
        if (!request.title.empty()) {
            args.push_back("--title");
            args.push_back(request.title);
        }
        if (request.owner_window) {
            args.push_back("--attach");
            args.push_back(std::to_string(request.owner_window));
        }
        FileDialogResult result = RunProgram(Name(), args, wait, request.on_started);
        if (result.chosen) result.path = WithDefaultExtension(request, result.path);
        return result;
    }

private:
    std::string program_;
};

// looked_up stops the desktop search from repeating after it found nothing. told_missing limits
// the missing-program message to one until a provider is set again.
struct Service {
    std::mutex mutex;
    std::shared_ptr<FileDialogProvider> provider;
    bool looked_up = false;
    WaitReadable wait;
    std::function<void(const std::string&)> log;
    bool told_missing = false;
};

Service& TheService() {
    static Service service;
    return service;
}

}  // namespace

// L"Text\0*.txt; *.log\0\0" gives one filter "Text" with patterns "*.txt" and "*.log".
std::vector<FileFilter> ParseFilterList(const std::wstring& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < filter.size()) {
        const std::size_t end = filter.find(L'\0', start);
        if (end == start) break;  // the second zero ends the list
        parts.push_back(
            win::ToUtf8(filter.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start)));
        // Text without a closing zero still yields its last part.
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    std::vector<FileFilter> filters;
    // Parts are taken in pairs, so a trailing description without patterns is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f;
        f.description = parts[i];
        std::size_t p = 0;
        const std::string& list = parts[i + 1];
        // The <= lets a trailing ';' or an empty list produce one last empty piece, which is then
        // skipped as blank.
        while (p <= list.size()) {
            const std::size_t semi = list.find(';', p);
            const std::string pattern = Trim(list.substr(p, semi == std::string::npos ? std::string::npos : semi - p));
            if (!pattern.empty()) f.patterns.push_back(pattern);
            if (semi == std::string::npos) break;
            p = semi + 1;
        }
        // A description whose pattern list has no non-blank entry is dropped.
        if (!f.patterns.empty()) filters.push_back(std::move(f));
    }
    return filters;
}

std::unique_ptr<FileDialogProvider> MakeZenityProvider(std::string program) {
    return std::make_unique<ZenityProvider>(std::move(program));
}

std::unique_ptr<FileDialogProvider> MakeKdialogProvider(std::string program) {
    return std::make_unique<KdialogProvider>(std::move(program));
}

void ScriptedFileDialogProvider::Choose(std::string path) {
    FileDialogResult r;
    r.chosen = true;
    r.path = std::move(path);
    answers_.push_back(std::move(r));
}

void ScriptedFileDialogProvider::Cancel() {
    FileDialogResult r;
    r.reason = "cancelled by the script";
    answers_.push_back(std::move(r));
}

// The request is recorded even when no answer is left. A chosen path gets the default extension as
// the real providers do.
FileDialogResult ScriptedFileDialogProvider::Run(const FileDialogRequest& request, const WaitReadable&) {
    requests_.push_back(request);
    if (answers_.empty()) {
        FileDialogResult r;
        r.reason = "the script has no answer left";
        return r;
    }
    FileDialogResult r = std::move(answers_.front());
    answers_.pop_front();
    if (r.chosen) r.path = WithDefaultExtension(request, r.path);
    return r;
}

bool ProgramAvailable(const std::string& program) {
    if (program.empty()) return false;
    // A name with a slash is only checked for execute permission, not for being a regular file.
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty PATH entry means the current directory, so "/usr/bin::/bin" searches "."
        // second.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        // The regular-file check keeps a searchable directory of the same name from counting as
        // the program.
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return false;
}

std::unique_ptr<FileDialogProvider> FindDesktopProvider() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // A substring match, so a colon-separated desktop list containing "KDE" also counts.
    const bool kde = desktop && std::strstr(desktop, "KDE");
    if (kde && ProgramAvailable("kdialog")) return MakeKdialogProvider();
    if (ProgramAvailable("zenity")) return MakeZenityProvider();
    if (ProgramAvailable("kdialog")) return MakeKdialogProvider();
    return nullptr;
}

void SetFileDialogProvider(std::shared_ptr<FileDialogProvider> provider) {
    Service& s = TheService();
    std::lock_guard lock(s.mutex);
    s.provider = std::move(provider);
    // Setting null clears looked_up, so the next ShowFileDialog searches the desktop again.
    s.looked_up = s.provider != nullptr;
    s.told_missing = false;
}

void SetFileDialogWait(WaitReadable wait) {
    Service& s = TheService();
    std::lock_guard lock(s.mutex);
    s.wait = std::move(wait);
}

void SetFileDialogLog(std::function<void(const std::string&)> log) {
    Service& s = TheService();
    std::lock_guard lock(s.mutex);
    s.log = std::move(log);
}

FileDialogResult ShowFileDialog(const FileDialogRequest& request) {
    Service& s = TheService();
    std::shared_ptr<FileDialogProvider> provider;
    WaitReadable wait;
    std::function<void(const std::string&)> log;
    {
        std::lock_guard lock(s.mutex);
        if (!s.provider && !s.looked_up) {
            s.provider = FindDesktopProvider();
            s.looked_up = true;
        }
        // Copies are taken under the lock so that Run, which blocks until the dialog ends, runs
        // without holding the mutex. Other calls to the service are not blocked meanwhile.
        provider = s.provider;
        wait = s.wait;
        log = s.log;
        if (!provider) {
            FileDialogResult r;
            r.reason = "no file dialog program: install zenity (or kdialog)";
            if (!s.told_missing) {
                s.told_missing = true;
                if (log)
                    log("file dialog: " + r.reason);
                else
                    win::PlatformLog("file dialog: " + r.reason);
            }
            return r;
        }
    }
    FileDialogResult r = provider->Run(request, wait);
    // Cancellations, recognised by the word "cancelled" in the reason, are not logged; start
    // failures, give-ups and missing answers are.
    if (!r.chosen && r.reason.find("cancelled") == std::string::npos) {
        if (log)
            log("file dialog: " + r.reason);
        else
            win::PlatformLog("file dialog: " + r.reason);
    }
    return r;
}

}  // namespace tavrik::dialogs
