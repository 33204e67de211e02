#pragma once
// One channel to a device: its wired interface and its interface behind the
// 2.4 GHz receiver, the flags that say which is in use, four locks, the
// transaction that sends one 64-byte command report and waits for the reply
// echoing its command, and the builders of every device command.
//
// Results: 1 success; 0 not sent (channel closed, restricted mode, a transfer
// that cannot be addressed) or the reply read failed; -1 the write failed;
// -101 the receiver reports its device unlinked; -102 / -103 reply status
// 0xFF / 0xFE; -201 key map page other than 0.
//
// Opening and closing belong to the owners: under an OwnerLock they Close
// then Open a handle, SetOpen(true), and call SetConnectMode (2 receiver, 1
// wired); to close they SetOpen(false), then Close both handles, still under
// the OwnerLock.
// A change of the open or the sync flag wakes the threads that wait for a
// channel to give them work (link/channel_watch.h).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "link/channel_section.h"
#include "link/device_blocks.h"
#include "link/device_packet.h"
#include "link/hid_device.h"
#include "platform/os/critical_section.h"
#include "platform/files/win_types.h"

struct PagedTransfer;

// Time-outs of one transaction in milliseconds. The defaults are the ones the
// devices are built for; tests shorten them to exercise the same paths quickly.
struct ProtocolTimeouts {
    uint32_t wiredWrite = 1000;
    uint32_t wiredRead = 5000;
    uint32_t wiredLongRead = 50000;  // while the channel's long wait is on
    uint32_t receiverWrite = 5000;
    uint32_t receiverRead = 5000;
    uint32_t streamWired = 1000;  // write and each read of the colour stream
    uint32_t streamReceiver = 500;
};

class CDeviceProtocol {
public:
    static constexpr uint16_t kMaxDataSize = 512;
    static constexpr int32_t kConnectWired = 1;
    static constexpr int32_t kConnectReceiver = 2;

    CDeviceProtocol();
    ~CDeviceProtocol();
    CDeviceProtocol(const CDeviceProtocol&) = delete;
    CDeviceProtocol& operator=(const CDeviceProtocol&) = delete;

    // --- Transaction -------------------------------------------------------
    // Sends one request (padded to 64 bytes) and reads up to two replies until
    // one echoes the request's command. The I/O lock is held from the write
    // through the reads, and input reports already queued on the handle (late
    // replies of an earlier request) are discarded before the write.
    int32_t Transact(const uint8_t* request, uint32_t requestLength, uint8_t* reply, uint32_t replyLength,
                     uint32_t* bytesRead);
    // The same with the colour stream's short time-outs.
    int32_t TransactStream(const uint8_t* request, uint32_t requestLength, uint8_t* reply, uint32_t replyLength,
                           uint32_t* bytesRead);

    // Byte count of the key-table commands; 1 when stored, 0 above 512.
    int32_t SetDataSize(uint16_t size);
    // 2: receiver mode, 24-byte chunks; anything else: wired, 56-byte chunks.
    void SetConnectMode(int32_t mode);

    bool IsOpen() const { return m_open.load() != 0; }
    // The command channel's open flag, set by its owner.
    void SetOpen(bool open);
    bool IsReceiverMode() const { return m_receiverMode.load() != 0; }
    bool IsBusy() const { return m_busy.load() > 0; }
    // Counts the replies of the device: a reply that echoed its request's
    // command, whatever its status. The receiver's answer to a link query
    // is its own, not the device's, and is not counted.
    uint32_t Answers() const { return m_answers.load(); }
    uint8_t ChunkSize() const { return m_chunkSize.load(); }
    uint16_t DataSize() const { return m_dataSize.load(); }

    // Long wait: on while the user has accepted a long screen upload on this
    // channel; a wired request then waits wiredLongRead for its reply instead
    // of wiredRead. The screen upload switches it off when it ends.
    void SetLongWait(bool on) { m_longWait.store(on ? 1 : 0); }
    bool IsLongWait() const { return m_longWait.load() != 0; }
    // Sync flag (command channel): 1 while the device follows the shared sync
    // lighting. The lighting commands and the device list set and clear it,
    // the sync worker and the device light threads read it; never read here.
    void SetSyncFlag(int32_t flag);
    int32_t GetSyncFlag() const { return m_syncFlag.load(); }

    // --- Device commands (the callers send CMD_BEGIN / CMD_END around) ------
    int32_t BeginSession();
    int32_t EndSession();  // pauses 10 ms first
    int32_t SendLightOn();
    int32_t BeginScreenUpload();
    // The block is written only when every packet succeeded.
    int32_t ReadDeviceInfo(DeviceInfoBlock* block);
    int32_t ReadLayoutTable(uint8_t* buffer);  // data-size bytes
    int32_t ReadLedMap(uint8_t* buffer);       // data-size / 3 bytes
    int32_t WriteKeyMap(const uint8_t* keyMap, uint32_t page);
    int32_t WriteMacros(const uint8_t* blob, uint32_t length);
    int32_t WriteShootData(const uint8_t* blob, uint32_t length);
    int32_t ReadCustomColors(uint8_t* buffer, uint32_t length, uint32_t page, uint32_t pageSize);
    int32_t WriteCustomColors(const uint8_t* data, uint32_t length, uint32_t page, uint32_t pageSize);
    // Skips (and counts as sent) every packet while another transaction runs.
    int32_t StreamColors(const uint8_t* data, uint32_t length);
    int32_t ReadParamBlock(uint8_t* buffer, uint32_t length, uint32_t baseOffset);
    int32_t WriteParamBlock(const uint8_t* data, uint32_t length, uint32_t baseOffset);
    int32_t WriteClock(const uint8_t* data, uint32_t length, uint32_t baseOffset);
    // length at most 56; the buffer is written only on success, and never
    // with more bytes than the reply carries.
    int32_t ReadStatus(uint8_t* buffer, uint32_t length, uint16_t address);
    // Posts WM_TRANSFER_PROGRESS to the progress window when one is given.
    int32_t UploadScreenData(const uint8_t* data, uint32_t length, win::HWND progressWindow);
    // Wired: true without sending. Receiver: true when the far device is linked.
    bool QueryLink();

    // --- Giving way ---------------------------------------------------------
    // Nobody waits for the program's own transactions (the keys a device is
    // given as it arrives, its reads at a connect, the status poll), and a
    // device that does not answer one must not hold back what a user asks of
    // it. Such work runs its transactions under a GiveWay: a reply later than
    // kLateReplyMs is given up, unanswered, as soon as another thread wants
    // the channel (a Claim), and from then on every transaction of that
    // thread ends at once, unsent, until the GiveWay ends. A device that
    // answers is never cut off, and work nobody wants the channel from keeps
    // the full waits. Several threads may give way on one channel at once.
    //
    // "Late" is a reply kLateReplyMs after its request. A request whose reply
    // was given up or timed out leaves that reply owed for the whole wait the
    // request would have had (a device that answers at all answers within
    // it), one debt per request, however many are given up. A reply echoes
    // its request's command, byte count and offset, and by these it is told
    // from another: an owed one is dropped when it comes, never read as
    // another request's. A request whose reply has the same three is sent at
    // once when it is the same request and the owed reply's data cannot have
    // changed since (a repeated read, such as the status poll, with no write
    // of the program's nor a change the device said it made of its own
    // accord between the two): whichever of the two replies comes first
    // answers it, and the other stays owed. Any other such request (a write
    // whose acknowledgement looks like the owed one's, a block read after a
    // write of the program's or after the device's own change) waits for the
    // owed reply first, no longer than the reply is owed.
    static constexpr uint32_t kLateReplyMs = 150;
    class [[nodiscard]] GiveWay {
    public:
        explicit GiveWay(CDeviceProtocol& channel);
        ~GiveWay();
        GiveWay(const GiveWay&) = delete;
        GiveWay& operator=(const GiveWay&) = delete;

        // The device's answers (Answers) counted as the thread gave the
        // channel up, before whoever wanted it could send; none while it
        // keeps it.
        std::optional<uint32_t> AnswersWhenGivenUp() const;
        // Any thread: the channel is given up now, as if another thread
        // wanted it while the reply was late (the work's owner stops it): the
        // thread's waits end, for a reply or for a lock of the channel that
        // another thread holds, and it sends nothing more.
        void GiveUp();

        // The thread's state, under the channel's way lock.
        struct State {
            win::HANDLE cancel = nullptr;    // the thread's I/O cancel event
            bool late = false;               // it waits for a late reply
            std::atomic<bool> given{false};  // it gave the channel up; its lock waits end
            uint32_t answersWhenGivenUp = 0;
        };

    private:
        CDeviceProtocol& channel_;
        State state_;
    };
    // The calling thread wants the channel for as long as it lives: a late
    // transaction of a thread giving way ends at once. Every wait for one of
    // the channel's locks claims the channel first (the guards below and the
    // transactions do; the colour stream excepted: it never waits). Nothing
    // on a thread that gives way.
    class [[nodiscard]] Claim {
    public:
        explicit Claim(CDeviceProtocol& channel);
        ~Claim();
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

    private:
        CDeviceProtocol* channel_;
    };
    // On a thread giving way: whether it gave the channel up. What its
    // transactions failed to learn since is then unknown, not a no (a link
    // query given up does not say the device is out of reach).
    bool WayGiven();
    // The requests of one action of the user (the commands one click
    // queued, run one after another on one thread) while it lives on the
    // calling thread: once its device leaves one of them unanswered for the
    // whole wait (or does not take it), `silent` is marked, and from then on
    // every request of the thread ends at once, unsent, as its device would
    // leave it. The action's later commands, which share the mark, end so
    // too: a hung device costs the action one request's wait, not one per
    // command. A device that answers late, within the wait, is never cut
    // off. One at a time per thread; nothing on a thread that gives way.
    class [[nodiscard]] SilentAction {
    public:
        SilentAction(CDeviceProtocol& channel, std::atomic<bool>& silent);
        ~SilentAction();
        SilentAction(const SilentAction&) = delete;
        SilentAction& operator=(const SilentAction&) = delete;
    };
    // A claim held for work that waits in a queue behind a thread giving way
    // (a user's command queued on the worker that runs the program's own
    // transactions): as a Claim, but of no thread, so it may end on another
    // thread than the one that made it. The work claims the channel itself
    // once it runs.
    class [[nodiscard]] QueuedClaim {
    public:
        explicit QueuedClaim(CDeviceProtocol& channel);
        ~QueuedClaim();
        QueuedClaim(const QueuedClaim&) = delete;
        QueuedClaim& operator=(const QueuedClaim&) = delete;

    private:
        CDeviceProtocol& channel_;
    };
    // The channel claimed, then its I/O lock: held by the owners while they
    // open or close the handles, and by whoever writes a handle outside a
    // transaction.
    class [[nodiscard]] OwnerLock {
    public:
        explicit OwnerLock(CDeviceProtocol& channel) : claim_(channel), io_(channel.m_ioLock) {}

    private:
        Claim claim_;
        std::lock_guard<ChannelSection> io_;
    };
    // The I/O lock for writes outside a transaction that the next such write
    // makes good (the headset's LED frames): taken only when it is free now
    // and nobody wants the channel, never waited for, and without a Claim,
    // so that a thread giving way keeps its late read. Not held: the write
    // is skipped.
    class [[nodiscard]] SpareIoLock {
    public:
        explicit SpareIoLock(CDeviceProtocol& channel);
        ~SpareIoLock();
        SpareIoLock(const SpareIoLock&) = delete;
        SpareIoLock& operator=(const SpareIoLock&) = delete;
        bool Held() const { return held_; }

    private:
        ChannelSection& io_;
        bool held_ = false;
    };
    // Any thread: the device changed what it stores of its own accord (its
    // own buttons switched its profile or lighting, it reset itself), as an
    // event of its own says. A reply to a read sent before is then stale, as
    // after a write of the program's: it never answers a read sent after.
    void NoteDeviceChange() { m_deviceChanges.fetch_add(1); }
    // Whether the calling thread holds a Claim of this channel.
    bool ClaimedByThisThread() const;

    // --- The window's thread --------------------------------------------------
    // Nothing is sent from the thread that runs the windows (link/window_thread.h):
    // a device late to answer would hold the window. In a debug build a
    // transaction asked there is refused (not sent, PROTOCOL_NOT_SENT) before
    // it waits for any lock of the channel, and said (window_thread::NoteRefused).
    static bool RefusedOnWindowThread(uint8_t command);
    // Whether any thread holds a Claim of this channel.
    bool Claimed();

    // --- State the owners read and write directly ---------------------------
    std::atomic<uint16_t> m_dataSize{kMaxDataSize};
    // Number of transactions running on this object (0 when idle).
    std::atomic<int32_t> m_busy{0};
    // While 1, only the screen-upload commands 0x21..0x23 are sent.
    std::atomic<int32_t> m_restricted{0};
    // Open flag; an event channel's owner sets it directly (nothing waits on
    // an event channel's flag), a command channel's through SetOpen.
    std::atomic<int32_t> m_open{0};
    CHidDevice m_wired;
    CHidDevice m_receiver;
    // Event channel: held by the pages around the receiver handle's open/close.
    win::CCriticalSection m_receiverLock;
    // The I/O lock of an event channel, on which nothing is sent: its
    // listener holds it around each read of the wired handle, and its owner
    // around the handle's open and close.
    win::CCriticalSection& EventIoLock() { return m_eventIoLock; }
    std::atomic<int32_t> m_receiverMode{0};
    std::atomic<uint8_t> m_chunkSize{24};
    ProtocolTimeouts m_timeouts;

private:
    std::atomic<int32_t> m_syncFlag{0};
    std::atomic<int32_t> m_longWait{0};
    std::atomic<uint32_t> m_answers{0};
    std::atomic<uint32_t> m_deviceChanges{0};

    // Held around the write and reads of every transaction (see OwnerLock).
    ChannelSection m_ioLock;
    win::CCriticalSection m_eventIoLock;
    // Held per packet by the builders (the channel claimed, then the command
    // lock, then the I/O lock).
    ChannelSection m_commandLock;
    ChannelSection m_streamLock;
    // A lock of the channel, taken once the channel is claimed (not claimed
    // for the colour stream, which never waits). On a thread giving way the
    // wait ends unheld once the thread gave the channel up.
    class ClaimedLock {
    public:
        ClaimedLock(CDeviceProtocol& channel, ChannelSection& section, bool claim);
        ~ClaimedLock();
        ClaimedLock(const ClaimedLock&) = delete;
        ClaimedLock& operator=(const ClaimedLock&) = delete;
        bool Held() const { return held_; }

    private:
        std::optional<Claim> claim_;
        ChannelSection& section_;
        bool held_ = false;
    };

    // The threads giving way (GiveWay) and how many want the channel.
    std::mutex m_wayLock;
    std::vector<GiveWay::State*> m_ways;
    int32_t m_claims = 0;

    // One more, one fewer wants the channel; the first gives up the late
    // transactions of the threads giving way.
    void AddClaim();
    void DropClaim();
    // The calling thread's GiveWay on this channel, or null.
    GiveWay::State* ThreadWay() const;
    // The mark of the calling thread's SilentAction on this channel, or null.
    std::atomic<bool>* ThreadAction() const;
    bool GivingWay() const { return ThreadWay() != nullptr; }
    // A reply read. On a thread giving way the thread keeps the channel for
    // keepMs of it; from then on the reply is late and the read is given up
    // (false) as soon as another thread claims the channel.
    bool ReadReply(CHidDevice& handle, uint8_t* reply, uint32_t length, win::DWORD* got, uint32_t timeoutMs,
                   uint32_t keepMs);
    // Under m_wayLock: the giving thread's waits end, and so do its later ones.
    void GiveUpLocked(GiveWay::State& way);

    // The replies given-up or timed-out requests still owe; under the I/O lock.
    struct OwedReply {
        uint8_t request[kCommandReportSize];  // the request as sent
        uint64_t until;                       // tick count after which it is no longer waited for
        uint64_t writes;                      // m_writes as the request went out
        uint32_t deviceChanges;               // m_deviceChanges before it went out
    };
    std::vector<OwedReply> m_owed;
    // Requests sent on the channel that change a block or table the program
    // reads back; under the I/O lock.
    uint64_t m_writes = 0;
    // Before a request goes out: replies queued since the last transaction
    // are dropped, and a reply owed that this request's could be taken for
    // is waited for within its bound. False when the calling thread gave the
    // channel way meanwhile: the request is not to go out.
    bool DropStaleReplies(CHidDevice& handle, const uint8_t* request);
    // Whether an owed reply answers this request as well as its own: the
    // same request, with nothing written since that its data would miss, nor
    // a change the device made of its own accord (NoteDeviceChange).
    bool Interchangeable(const OwedReply& owed, const uint8_t* request) const;
    // A reply read for another request: true when it is one owed (the oldest
    // it matches, no longer owed).
    bool TakeOwed(const uint8_t* reply, uint32_t length);

    enum class PacketLock { Command, Stream };
    // Called after each answered packet of a paged transfer.
    struct PacketHook {
        void (*afterPacket)(void* context, const uint8_t* packet, uint32_t end, uint32_t total);
        void* context;
    };

    int32_t Exchange(const uint8_t* request, uint32_t requestLength, uint8_t* reply, uint32_t replyLength,
                     uint32_t* bytesRead, bool stream);
    // One packet of 64 bytes under the command lock.
    int32_t OnePacket(const uint8_t* packet, uint8_t* reply, uint32_t* bytesRead);
    int32_t SinglePacket(uint8_t command);
    int32_t Paged(const PagedTransfer& transfer, uint8_t* destination, PacketLock lock, bool stream,
                  const PacketHook* hook);
};
