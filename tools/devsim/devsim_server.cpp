/*
 * Serves simulated HID devices to local clients over a Unix stream socket. Start creates a socket
 * only its owner may use and runs an accept thread; each client of the same user gets a reader
 * thread and a writer thread. Plug, Unplug and SendInput turn device changes and input reports
 * into frames, and Broadcast puts them on every client's bounded queue while the server mutex is
 * held; each writer drains its own queue to the socket. Output frames from a client are routed by
 * node id to the handler of the plugged device. Stop closes the listener and every connection and
 * joins the threads, and a reader that ends on its own removes its client.
 */
#include "tools/devsim/devsim_server.h"

#include "platform/hid/devsim_wire.h"

#include "platform/files/private_folder.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavrik::devsim {

namespace wire = hid::wire;

// One connection: the reader thread decodes what the client sends, and the writer thread sends
// what the server queued. Both threads and the server's list hold the client through a shared_ptr.
struct DevsimServer::Client {
    int fd = -1;
    std::uint64_t number = 0;
    // Limit on bytes queued but not yet written, copied from the server when the client is
    // accepted.
    std::size_t maxQueuedBytes = 0;
    std::thread reader;
    std::thread writer;
    std::mutex mutex;  // guards the queue and the flags
    std::condition_variable wake;
    std::deque<std::vector<std::uint8_t>> queue;
    // Sum of the sizes of the frames in the queue; Enqueue adds to it and WriterLoop subtracts
    // from it, both under the mutex.
    std::size_t queuedBytes = 0;
    // Once set, it is never cleared: Enqueue refuses, and the writer returns even if frames are
    // still queued.
    bool closing = false;

    // Queues a frame without waiting; false (and the connection shut down,
    // which ends the client's reader) when the client has left too much unread.
    bool Enqueue(std::vector<std::uint8_t> frame) {
        std::lock_guard lock(mutex);
        if (closing) return false;
        // Example: a limit of 1000 bytes with 900 queued refuses a 200-byte frame (1100 > 1000),
        // so the connection is dropped instead of the queue growing.
        if (queuedBytes + frame.size() > maxQueuedBytes) {
            std::fprintf(stderr, "tavrik-devsim: client %llu left %zu bytes unread; disconnected\n",
                         static_cast<unsigned long long>(number), queuedBytes);
            // The shutdown makes the reader's next read fail, so ClientLoop runs its cleanup and
            // removes the client.
            closing = true;
            ::shutdown(fd, SHUT_RDWR);
            wake.notify_all();
            return false;
        }
        queuedBytes += frame.size();
        queue.push_back(std::move(frame));
        wake.notify_all();
        return true;
    }

    void WriterLoop() {
        for (;;) {
            std::vector<std::uint8_t> frame;
            {
                std::unique_lock lock(mutex);
                // The predicate covers spurious wakeups. Because closing is tested first, frames
                // still queued are dropped once the client is closing.
                wake.wait(lock, [this] { return closing || !queue.empty(); });
                if (closing) return;
                frame = std::move(queue.front());
                queue.pop_front();
                // This is subtracted under the lock before the write, so Enqueue's limit sees the
                // room at once.
                queuedBytes -= frame.size();
            }
            // No lock is held while the socket may block.
            if (!wire::WriteEncoded(fd, frame)) {
                // A failed write marks the client closing and shuts the socket, so the reader ends
                // too. Only this thread waits on wake, so there is no one to notify.
                std::lock_guard lock(mutex);
                closing = true;
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
        }
    }

    // Called by ClientLoop once reading has ended. It joins the writer, so the writer is gone
    // before the descriptor is closed.
    void StopWriter() {
        {
            std::lock_guard lock(mutex);
            closing = true;
            wake.notify_all();
        }
        if (writer.joinable()) writer.join();
    }
};

namespace {

// Reads the peer's credentials from the kernel. It is true only when the connecting process runs
// under this process's uid, and false when the query itself fails.
bool SameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

}  // namespace

// Nothing is opened here; Start does that.
DevsimServer::DevsimServer(std::string socketPath, std::size_t maxQueuedBytes)
    : path_(std::move(socketPath)), maxQueuedBytes_(maxQueuedBytes) {}

DevsimServer::~DevsimServer() { Stop(); }

// Returns false and fills *error when a pointer is given. On success the accept thread is running.
bool DevsimServer::Start(std::string* error) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, hence >=. A path of exactly sizeof sun_path
    // characters is refused.
    if (path_.empty() || path_.size() >= sizeof addr.sun_path) {
        if (error) *error = "socket path is empty or too long: " + path_;
        return false;
    }
    // size() + 1 copies the terminating NUL as well.
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    std::string reason;
    if (!win::EnsurePrivateFolder(win::FolderOfPath(path_), &reason)) {
        if (error) *error = reason;
        return false;
    }
    // The socket is close-on-exec. A file left at the path is then removed, since bind fails on a
    // path that exists.
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    ::unlink(path_.c_str());
    ::fchmod(listenFd_, 0600);
    // The chmod after bind limits the socket file itself to its owner, which goes with the private
    // folder made above. The backlog is 8 pending connections.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path_.c_str(), 0600) != 0 ||
        ::listen(listenFd_, 8) != 0) {
        if (error) *error = path_ + ": " + std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // The accept thread starts only after listen has succeeded.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

// Runs once, because stopped_ turns later calls into no-ops. The clients are taken out of clients_
// under the mutex, so a reader that ends now does not find itself in the list and leaves joining
// and closing to Stop.
void DevsimServer::Stop() {
    std::vector<std::shared_ptr<Client>> clients;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        stopped_ = true;
        clients.swap(clients_);
    }
    // Shutting the listening socket makes a blocked accept4 fail, so AcceptLoop returns and can be
    // joined before the descriptor is closed.
    if (listenFd_ >= 0) {
        ::shutdown(listenFd_, SHUT_RDWR);
        if (acceptThread_.joinable()) acceptThread_.join();
        ::close(listenFd_);
        ::unlink(path_.c_str());
        listenFd_ = -1;
    }
    // Every connection is shut down first so all readers unblock, then each reader is joined. A
    // reader joins its writer through StopWriter before it ends, so after the join both threads
    // are gone.
    for (auto& c : clients) ::shutdown(c->fd, SHUT_RDWR);
    for (auto& c : clients) {
        if (c->reader.joinable()) c->reader.join();
        ::close(c->fd);
    }
}

// Counts the connected clients, including one that is already dropped but whose reader has not yet
// removed it.
std::size_t DevsimServer::ClientCount() {
    std::lock_guard lock(mutex_);
    return clients_.size();
}

// Runs on the accept thread until accept4 fails for a reason other than EINTR or ECONNABORTED,
// which is what the shutdown in Stop causes.
void DevsimServer::AcceptLoop() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // shut down
        }
        if (!SameUser(fd)) {
            std::fprintf(stderr, "tavrik-devsim: refused a connection of another user\n");
            ::close(fd);
            continue;
        }
        auto client = std::make_shared<Client>();
        client->fd = fd;
        // Only this thread increments the counter, so client numbers start at 1 and are never
        // repeated within the server's life.
        client->number = ++clientNumber_;
        client->maxQueuedBytes = maxQueuedBytes_;
        // The mutex is held from here until both threads have started. This way Plug, Unplug and
        // SendInput cannot broadcast between the snapshot below and the client joining clients_.
        std::lock_guard lock(mutex_);
        // Stop may have run while accept4 was returning. The new client is then closed and left
        // out of the list Stop already took.
        if (stopped_) {
            ::close(fd);
            return;
        }
        // The current nodes, then Ready, before any later change reaches it.
        for (const auto& [id, device] : devices_)
            for (const auto& [nodeId, info] : device.nodes)
                client->Enqueue(wire::EncodeFrame(wire::FrameType::NodeAdd, wire::EncodeNodeAdd(nodeId, info)));
        // Ready has an empty payload and marks the end of the snapshot of current nodes.
        client->Enqueue(wire::EncodeFrame(wire::FrameType::Ready, {}));
        clients_.push_back(client);
        // Both threads capture a copy of the shared_ptr, so the client lives as long as either
        // thread does.
        client->writer = std::thread([client] { client->WriterLoop(); });
        client->reader = std::thread([this, client] { ClientLoop(client); });
    }
}

// Runs on the client's reader thread until the connection ends, then tears the client down.
void DevsimServer::ClientLoop(std::shared_ptr<Client> client) {
    wire::FrameType type;
    std::vector<std::uint8_t> payload;
    wire::FrameReader reader(client->fd);
    while (reader.Next(&type, &payload)) {
        // Only Output frames are acted on; other frame types are ignored.
        if (type != wire::FrameType::Output) continue;
        std::uint32_t nodeId = 0;
        std::uint8_t kind = 0;
        std::vector<std::uint8_t> report;
        // A kind above HidP_Feature is dropped before it is cast to the report-type enum.
        if (!wire::DecodeReport(payload, &nodeId, &kind, &report) || kind > win::HidP_Feature) continue;
        std::shared_ptr<hid::SimOutputHandler> handler;
        int itf = 0;
        {
            std::lock_guard lock(mutex_);
            // A node id is the device id shifted left by 4, plus the interface index in the low 4
            // bits. Example: node 0x35 is device 3, interface index 5.
            auto it = devices_.find(nodeId >> 4);
            if (it == devices_.end()) continue;
            const std::size_t index = nodeId & 0xF;
            if (index >= it->second.interfaces.size()) continue;
            itf = it->second.interfaces[index];
            // The handler is held by a shared_ptr copy, so it can still be called after the lock
            // is released, even if Unplug erases the device meanwhile.
            handler = it->second.handler;
        }
        // The std::function is tested first because an empty one cannot be called.
        if (*handler) (*handler)(itf, static_cast<win::HIDP_REPORT_TYPE>(kind), report.data(), report.size());
    }
    // Gone: forget the client unless the server is stopping (Stop joins it then).
    ::shutdown(client->fd, SHUT_RDWR);
    client->StopWriter();
    std::lock_guard lock(mutex_);
    // If the client is still listed, Stop has not taken it. This thread then detaches itself,
    // since it cannot join itself, and closes the descriptor. If it is not listed, Stop joins it
    // and closes the descriptor.
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        if (it->get() == client.get()) {
            client->reader.detach();
            ::close(client->fd);
            clients_.erase(it);
            break;
        }
    }
}

// Callers hold mutex_. A client over its limit is shut down here but stays listed until its reader
// removes it.
void DevsimServer::Broadcast(int type, const std::vector<std::uint8_t>& payload) {
    const auto frame = wire::EncodeFrame(static_cast<wire::FrameType>(type), payload);
    for (auto& c : clients_) c->Enqueue(frame);
}

// Returns 0 when there are more than 16 interfaces, because the interface index has only 4 bits in
// a node id.
std::uint32_t DevsimServer::Plug(const hid::SimDeviceDescription& description, hid::SimOutputHandler handler) {
    std::lock_guard lock(mutex_);
    if (description.interfaces.size() > 16) return 0;
    const std::uint32_t id = nextId_++;
    Device d;
    d.handler = std::make_shared<hid::SimOutputHandler>(std::move(handler));
    auto infos = hid::SimNodeInfos(description, id);
    for (std::size_t i = 0; i < infos.size(); ++i) {
        // nodes and interfaces share indexes, and ClientLoop and SendInput rely on that pairing.
        // Example: device 2, index 1 gives node 0x21.
        d.nodes.emplace_back((id << 4) | static_cast<std::uint32_t>(i), infos[i]);
        d.interfaces.push_back(description.interfaces[i].number);
    }
    // The broadcast happens under the same lock as the accept snapshot. A client accepted at any
    // moment therefore learns of each node either from the snapshot or from this frame, never from
    // both.
    for (const auto& [nodeId, info] : d.nodes)
        Broadcast(static_cast<int>(wire::FrameType::NodeAdd), wire::EncodeNodeAdd(nodeId, info));
    devices_[id] = std::move(d);
    return id;
}

// An unknown id is ignored. Each of the device's nodes is announced as removed.
void DevsimServer::Unplug(std::uint32_t device) {
    std::lock_guard lock(mutex_);
    auto it = devices_.find(device);
    if (it == devices_.end()) return;
    for (const auto& [nodeId, info] : it->second.nodes)
        Broadcast(static_cast<int>(wire::FrameType::NodeRemove), wire::EncodeNodeId(nodeId));
    devices_.erase(it);
}

// The report goes out on the node of the first interface with that number. Returns false when the
// device or the interface is unknown.
bool DevsimServer::SendInput(std::uint32_t device, int interfaceNumber, const std::uint8_t* report,
                             std::size_t length) {
    std::lock_guard lock(mutex_);
    auto it = devices_.find(device);
    if (it == devices_.end()) return false;
    for (std::size_t i = 0; i < it->second.interfaces.size(); ++i) {
        if (it->second.interfaces[i] != interfaceNumber) continue;
        Broadcast(static_cast<int>(wire::FrameType::Input),
                  wire::EncodeReport(it->second.nodes[i].first, win::HidP_Input, report, length));
        return true;
    }
    return false;
}

}  // namespace tavrik::devsim
