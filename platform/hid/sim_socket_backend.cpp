#include "platform/hid/sim_socket_backend.h"

#include "platform/hid/change_notice.h"
#include "platform/hid/devsim_wire.h"
#include "platform/files/folders.h"
#include "platform/dump/signal_stack.h"
#include "platform/os/thread.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tavrik::hid {
namespace {

class Connection;

class SocketNode : public Node {
public:
    SocketNode(NodeInfo info, std::uint32_t id, std::weak_ptr<Connection> connection)
        : Node(std::move(info)), id_(id), connection_(std::move(connection)) {}
    win::HidIoResult SendOutput(win::HIDP_REPORT_TYPE kind, const std::uint8_t* report, std::size_t length,
                                win::DWORD timeoutMs, win::HANDLE cancelEvent) override;

private:
    std::uint32_t id_;
    std::weak_ptr<Connection> connection_;
};

// One connection to the emulator, with the nodes it announced.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // `notice` is signalled when the emulator plugs or unplugs a device and
    // when the connection ends.
    Connection(int fd, std::shared_ptr<ChangeSignal> notice) : fd_(fd), notice_(std::move(notice)) {}
    ~Connection() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) {
            if (thread_.get_id() == std::this_thread::get_id())
                thread_.detach();
            else
                thread_.join();
        }
        ::close(fd_);
    }

    void Start() {
        auto self = weak_from_this();
        thread_ = std::thread([self, fd = fd_] {
            const win::ThreadSignalStack signalStack;  // crashes here are dumped too
            win::SetCurrentThreadName("devsim link");
            Run(self, fd);
        });
    }

    bool WaitReady(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [&] { return ready_ || dead_; }) && ready_ && !dead_;
    }

    bool Alive() {
        std::lock_guard lock(mutex_);
        return !dead_;
    }

    void Nodes(std::vector<std::shared_ptr<Node>>* out) {
        std::lock_guard lock(mutex_);
        for (const auto& [id, node] : nodes_) out->push_back(node);
    }

    bool Send(wire::FrameType type, const std::vector<std::uint8_t>& payload) {
        const std::vector<std::uint8_t> frame = wire::EncodeFrame(type, payload);
        // A frame that goes in one send lands in the stream whole, however
        // many threads send at once: the reports of several devices go out
        // side by side without one thread sleeping on another's send. Only
        // a larger frame, which a send may cut, keeps the stream to itself.
        if (frame.size() <= kWholeSendBytes) {
            std::shared_lock lock(writeMutex_);
            return wire::WriteEncoded(fd_, frame);
        }
        std::unique_lock lock(writeMutex_);
        return wire::WriteEncoded(fd_, frame);
    }

private:
    static void Run(std::weak_ptr<Connection> weak, int fd) {
        wire::FrameType type;
        std::vector<std::uint8_t> payload;
        wire::FrameReader reader(fd);
        // The connection may end on this thread (its last owner released
        // here): then the descriptor is closed and must not be read again.
        while (!weak.expired()) {
            const bool ok = reader.Next(&type, &payload);
            auto self = weak.lock();
            if (!self) return;
            if (!ok) {
                self->Die();
                return;
            }
            self->Handle(type, payload);
        }
    }

    void Handle(wire::FrameType type, const std::vector<std::uint8_t>& payload) {
        std::uint32_t id = 0;
        switch (type) {
            case wire::FrameType::NodeAdd: {
                NodeInfo info;
                if (!wire::DecodeNodeAdd(payload, &id, &info)) return;
                auto node = std::make_shared<SocketNode>(std::move(info), id, weak_from_this());
                std::shared_ptr<Node> old;
                {
                    std::lock_guard lock(mutex_);
                    auto& slot = nodes_[id];
                    old = slot;
                    slot = node;
                }
                if (old) old->MarkGone();
                notice_->Signal();
                break;
            }
            case wire::FrameType::NodeRemove: {
                if (!wire::DecodeNodeId(payload, &id)) return;
                std::shared_ptr<Node> node;
                {
                    std::lock_guard lock(mutex_);
                    auto it = nodes_.find(id);
                    if (it == nodes_.end()) return;
                    node = it->second;
                    nodes_.erase(it);
                }
                node->MarkGone();
                notice_->Signal();
                break;
            }
            case wire::FrameType::Input: {
                std::uint8_t kind = 0;
                std::vector<std::uint8_t> report;
                if (!wire::DecodeReport(payload, &id, &kind, &report)) return;
                std::shared_ptr<Node> node;
                {
                    std::lock_guard lock(mutex_);
                    auto it = nodes_.find(id);
                    if (it != nodes_.end()) node = it->second;
                }
                if (node) node->DeliverInput(report.data(), report.size());
                break;
            }
            case wire::FrameType::Ready: {
                std::lock_guard lock(mutex_);
                ready_ = true;
                cv_.notify_all();
                break;
            }
            default:
                break;  // unknown frames are ignored
        }
    }

    void Die() {
        std::map<std::uint32_t, std::shared_ptr<Node>> nodes;
        {
            std::lock_guard lock(mutex_);
            dead_ = true;
            nodes.swap(nodes_);
            cv_.notify_all();
        }
        for (auto& [id, node] : nodes) node->MarkGone();
        notice_->Signal();
    }

    // Far below the part of the send buffer that a Unix stream socket queues
    // in one piece.
    static constexpr std::size_t kWholeSendBytes = 4096;

    int fd_;
    std::shared_ptr<ChangeSignal> notice_;
    std::thread thread_;
    std::shared_mutex writeMutex_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool ready_ = false;
    bool dead_ = false;
    std::map<std::uint32_t, std::shared_ptr<Node>> nodes_;
};

win::HidIoResult SocketNode::SendOutput(win::HIDP_REPORT_TYPE kind, const std::uint8_t* report, std::size_t length,
                                        win::DWORD, win::HANDLE) {
    auto connection = connection_.lock();
    if (!connection || !Present() ||
        !connection->Send(wire::FrameType::Output,
                          wire::EncodeReport(id_, static_cast<std::uint8_t>(kind), report, length))) {
        win::SetLastError(win::ERROR_DEVICE_NOT_CONNECTED);
        return win::HidIoResult::Failed;
    }
    return win::HidIoResult::Ok;
}

class SimSocketBackend : public Backend {
public:
    explicit SimSocketBackend(std::string path) : path_(std::move(path)) {}

    bool ListNodes(std::vector<std::shared_ptr<Node>>* nodes) override {
        std::lock_guard lock(mutex_);
        nodes->clear();
        // An emulator that is not (yet) running looks like a machine without
        // devices, so a program started first finds them once it runs.
        if (!connection_ || !connection_->Alive()) {
            connection_.reset();
            const int fd = Connect();
            if (fd < 0) return true;
            auto connection = std::make_shared<Connection>(fd, notice_);
            connection->Start();
            if (!connection->WaitReady(std::chrono::milliseconds(2000))) return true;
            connection_ = connection;
        }
        connection_->Nodes(nodes);
        return true;
    }

    // The emulator's news while connected; without a connection, a start of
    // the emulator gives no notice, so the caller keeps listing at its pace.
    win::HANDLE ChangeNotice() override {
        std::lock_guard lock(mutex_);
        return connection_ && connection_->Alive() ? notice_->Handle() : nullptr;
    }

private:
    int Connect() const {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path_.empty() || path_.size() >= sizeof addr.sun_path) return -1;
        std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        // Only an emulator of this user is talked to: someone else could have
        // created the name first.
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    std::string path_;
    std::shared_ptr<ChangeSignal> notice_ = std::make_shared<ChangeSignal>();
    std::mutex mutex_;
    std::shared_ptr<Connection> connection_;
};

}  // namespace

std::string DefaultDevsimSocketPath() {
    if (const char* p = std::getenv("TAVRIK_DEVSIM_SOCKET"); p && *p) return p;
    // The user's runtime folder, or without one the private folder the OS
    // layer makes for the user in the temporary folder.
    return win::ToUtf8(win::JoinPath(win::GetRuntimeFolder(), L"tavrik-devsim.sock"));
}

std::shared_ptr<Backend> MakeSimSocketBackend(const std::string& socketPath) {
    return std::make_shared<SimSocketBackend>(socketPath);
}

}  // namespace tavrik::hid
