/*
 * Serves a SimulatedChip over a Unix stream socket and provides the matching client, one text
 * request per line and one answer line for each. ChipServer::Start binds and listens, then a
 * background thread runs Serve, which polls a wake pipe, the listening socket and every accepted
 * client, keeps each client's unfinished bytes and hands every complete line to AnswerChipRequest.
 * Stop writes to the wake pipe so that Serve leaves its loop, joins the thread, then closes the
 * descriptors and removes the socket file. ChipClient keeps one connection, which Connect opens on
 * first use; Request sends each line through Exchange, which waits up to answerWaitMs_ for a whole
 * answer line, and drops the connection on any other outcome.
 */
#include "platform/conflib/chip_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "platform/hid/sim_socket_backend.h"

namespace tavrik::conflib {
namespace {

// The longest unfinished line either side buffers: past it the server drops the client, and the
// client's Exchange reports kGarbled.
constexpr size_t kMaxLine = 4096;

bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL, so a path of sizeof sun_path bytes or
    // more is refused rather than cut short.
    if (path.empty() || path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// SO_PEERCRED reports the connecting process's credentials; only peers whose uid equals this
// process's real uid pass, and a failing getsockopt counts as a stranger.
bool SameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

// Loops because send may write only part of the text; MSG_NOSIGNAL makes a closed peer return an
// error instead of raising SIGPIPE, and an error or a zero-byte send returns false.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string DefaultChipSocketPath() {
    if (const char* p = std::getenv("TAVRIK_CHIP_SOCKET"); p && *p) return p;
    return hid::DefaultDevsimSocketPath() + ".chip";
}

// Arguments are read by stream extraction, so a missing or unparsable argument or an unknown verb
// falls through to "error", while extra trailing words are ignored. Example: "count 0" gives "ok
// 1" when the chip counts one device, and "count x" gives "error".
std::string AnswerChipRequest(SimulatedChip& chip, const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "init") return "ok " + std::to_string(chip.Init());
    int flow = 0, channel = 0;
    int32_t id = 0;
    unsigned index = 0;
    std::string name;
    if (verb == "count" && (in >> flow)) return "ok " + std::to_string(chip.DeviceCount(flow));
    if (verb == "device" && (in >> flow >> index)) {
        const auto d = chip.Device(flow, index);
        if (!d) return "error";
        return "ok " + std::to_string(d->id) + " " + std::to_string(d->type) + " " + std::to_string(d->id2) + " " +
               std::to_string(d->state);
    }
    if (verb == "read" && (in >> id >> channel >> name)) {
        const auto text = chip.Read(id, name, channel);
        return text ? "ok " + *text : "error";
    }
    double value = 0;
    if (verb == "write" && (in >> id >> channel >> name >> value))
        return chip.Write(id, name, channel, value) ? "ok" : "error";
    return "error";
}

ChipServer::~ChipServer() { Stop(); }

bool ChipServer::Start(std::string* error) {
    sockaddr_un address{};
    // The comma expression stores the message and then returns false.
    if (!FillAddress(path_, &address)) return *error = "bad chip socket path " + path_, false;
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 || pipe(wakeFds_) != 0) return *error = "cannot make the chip socket", false;
    // A socket file left behind by an earlier server would make bind fail with the address in use,
    // so it is removed first.
    unlink(path_.c_str());
    // A mask of 0177 clears the owner's execute bit and all group and other bits, so the socket
    // file gets mode 0600; the old mask is restored right after bind because umask is
    // process-wide.
    const mode_t old = umask(0177);
    const bool bound = bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(old);
    if (!bound || listen(listenFd_, 8) != 0) return *error = "cannot serve the chip on " + path_, false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void ChipServer::Stop() {
    if (thread_.joinable()) {
        const char wake = 1;
        (void)!write(wakeFds_[1], &wake, 1);
        thread_.join();
    }
    // Every descriptor is reset to -1, so the destructor's Stop after an explicit Stop closes
    // nothing a second time.
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    if (!path_.empty()) unlink(path_.c_str());
}

void ChipServer::Serve() {
    std::map<int, std::string> clients;  // descriptor, bytes of an unfinished line
    for (;;) {
        // Rebuilt on each pass because the client set changes; index 0 is always the wake pipe, 1
        // the listening socket, and clients start at 2.
        std::vector<pollfd> fds = {{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const auto& [fd, pending] : clients) fds.push_back({fd, POLLIN, 0});
        // A failed poll, for example one interrupted by a signal, simply tries again.
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        // The wake pipe is checked before any client, so once Stop is asked no further request is
        // answered.
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            // clients[fd] inserts the peer with an empty pending buffer; a peer of another user is
            // closed at once.
            if (fd >= 0 && SameUser(fd))
                clients[fd];
            else if (fd >= 0)
                close(fd);
        }
        // fds was built before this pass's accept, so a newly accepted client is first polled on
        // the next pass.
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            const int fd = fds[i].fd;
            char buffer[512];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            std::string& pending = clients[fd];
            // A zero-byte recv (the peer closed) or an error drops the client.
            bool drop = n <= 0;
            if (!drop) pending.append(buffer, size_t(n));
            // Answers every complete buffered line in order and stops at the first failed write.
            // Example: pending "count 0\ninit\nre" answers two lines and keeps "re".
            for (size_t end; !drop && (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                drop = !WriteAll(fd, AnswerChipRequest(chip_, line) + "\n");
            }
            // Checked after whole lines are consumed, so only the unfinished remainder counts:
            // more than kMaxLine bytes without a newline drops the peer.
            if (pending.size() > kMaxLine) drop = true;
            if (drop) {
                close(fd);
                clients.erase(fd);
            }
        }
    }
    for (const auto& [fd, pending] : clients) close(fd);
}

ChipClient::~ChipClient() { Drop(); }

bool ChipClient::Connect() {
    // An open connection is reused across requests until Drop.
    if (fd_ >= 0) return true;
    sockaddr_un address{};
    if (!FillAddress(path_, &address)) return false;
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
    Drop();
    return false;
}

void ChipClient::Drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

ChipClient::Reply ChipClient::Exchange(const std::string& line, std::string* reply) {
    // reply must be empty on entry, which Request ensures by passing a fresh string each time.
    if (!WriteAll(fd_, line + "\n")) return Reply::kGone;
    // The whole answer within the wait, however it comes in pieces.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerWaitMs_);
    while (reply->find('\n') == std::string::npos) {
        // Checked before each read, so more than kMaxLine bytes with no newline gives kGarbled.
        if (reply->size() > kMaxLine) return Reply::kGarbled;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        // The remaining time is recomputed on every pass, so the total wait is bounded by
        // answerWaitMs_ however the answer is split; once the deadline passes, ready is 0 and the
        // call gives kUnanswered.
        const int ready = left.count() > 0 ? poll(&p, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return Reply::kUnanswered;
        char buffer[512];
        // A poll error other than EINTR yields -1 here and so returns kGone.
        const ssize_t n = ready > 0 ? recv(fd_, buffer, sizeof buffer, 0) : -1;
        if (n <= 0) return Reply::kGone;
        reply->append(buffer, size_t(n));
    }
    // Bytes after the first newline are discarded along with it.
    reply->erase(reply->find('\n'));
    return Reply::kAnswered;
}

bool ChipClient::Request(const std::string& line, std::string* answer) {
    // Two attempts allow at most one reconnect.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Connect()) return false;
        std::string reply;
        const Reply got = Exchange(line, &reply);
        if (got == Reply::kAnswered) {
            // Anything not starting with "ok" fails; "ok" alone yields an empty answer, and "ok 3"
            // yields "3".
            if (reply.rfind("ok", 0) != 0) return false;
            *answer = reply.size() > 3 ? reply.substr(3) : std::string();
            return true;
        }
        // Whatever else the connection still carries would be read as the
        // next request's answer.
        Drop();
        // The server went away: one more try on a new connection. A chip
        // that is there but silent, or garbled, would only do so again.
        if (got != Reply::kGone) return false;
    }
    return false;
}

}  // namespace tavrik::conflib
