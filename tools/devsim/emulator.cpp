/*
 * Emulates a HID device that answers fixed-length command reports. Plug registers a description
 * with a SimHost, together with a handler that passes Output reports to OnOutput. OnOutput sorts
 * each report and lets Handle check its checksum and apply the command to the DeviceMemory. It
 * then applies injected faults to the reply, records the request with its verdict, and sends the
 * reply back as an input report. Delayed replies go to a scheduler thread that sends them when
 * due, dropping any whose plug generation is no longer current. mutex_ guards device and record
 * state, and schedulerMutex_ guards the delayed queue.
 */
#include "tools/devsim/emulator.h"

#include "tools/devsim/keyboard_model.h"
#include "tools/devsim/lit_accessory_model.h"
#include "tools/devsim/mouse_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavrik::devsim {
namespace {

// Data bytes a command report carries, starting at byte 8: 8 + 56 fills 64 bytes.
constexpr std::size_t kMaxData = 56;
// When rejectLong_ is set on a receiver, commands with a count above 24 are refused.
constexpr std::size_t kReceiverChunk = 24;
// Upper bound (16 MiB) on offset plus count for the screen command 0x21.
constexpr std::size_t kMaxScreen = 1u << 24;
// The reply statuses a device fails a command with.
constexpr std::uint8_t kStatusFailed = 0xFF;
constexpr std::uint8_t kStatusRefused = 0xFE;

// Text for log lines. "?" covers a value outside the enum.
const char* VerdictName(Verdict v) {
    switch (v) {
        case Verdict::Ok:
            return "ok";
        case Verdict::NotCommand:
            return "not a command";
        case Verdict::BadLength:
            return "bad length";
        case Verdict::BadReportId:
            return "bad report id";
        case Verdict::BadChecksum:
            return "bad checksum";
        case Verdict::TooLong:
            return "too long";
        case Verdict::RejectedLong:
            return "refused long packet";
        case Verdict::OutOfRange:
            return "out of range";
        case Verdict::UnknownCommand:
            return "unknown command";
        case Verdict::NotLinked:
            return "not linked";
        case Verdict::Refused:
            return "refused";
        case Verdict::LedReport:
            return "LED report";
        case Verdict::BadLedReport:
            return "refused LED report";
    }
    return "?";
}

}  // namespace

// The handler a host keeps; it outlives the emulator safely.
struct Emulator::HandlerGuard {
    // Held while a report is handled and while the destructor clears emulator. A handler call
    // therefore either finishes before the emulator is destroyed or sees null and does nothing.
    std::mutex mutex;
    Emulator* emulator = nullptr;
};

// Uses the same layout as Handle: bytes 5 and 6 little-endian, plus byte 7 as the high byte for
// 0x21 only. Example: bytes 0x34 0x12 0x01 give 0x011234 for 0x21 and 0x1234 for other commands.
// Entries shorter than 8 bytes give 0.
std::uint32_t RecordEntry::Offset() const {
    if (bytes.size() < 8) return 0;
    std::uint32_t off = bytes[5] | (bytes[6] << 8);
    if (Command() == 0x21) off |= static_cast<std::uint32_t>(bytes[7]) << 16;
    return off;
}

// Sums bytes 3 through 63 into 16 bits, leaving out the report id and the two checksum bytes. The
// report must have at least 64 bytes.
std::uint16_t CommandChecksum(const std::uint8_t* report) {
    std::uint32_t sum = 0;
    for (int i = 3; i < 64; ++i) sum += report[i];
    return static_cast<std::uint16_t>(sum);
}

// Copies at most 56 data bytes even when count is larger, though the count byte keeps the given
// value. The checksum is computed last, over the finished fields, so it matches Handle's check.
std::vector<std::uint8_t> BuildCommandReport(std::uint8_t command, std::uint8_t count, std::uint32_t offset,
                                             const std::uint8_t* data) {
    std::vector<std::uint8_t> r(kCommandReportLength, 0);
    r[0] = kCommandReportId;
    r[3] = command;
    r[4] = count;
    r[5] = offset & 0xFF;
    r[6] = (offset >> 8) & 0xFF;
    if (command == 0x21) r[7] = (offset >> 16) & 0xFF;
    if (data) std::memcpy(r.data() + 8, data, std::min<std::size_t>(count, kMaxData));
    const std::uint16_t sum = CommandChecksum(r.data());
    r[1] = sum & 0xFF;
    r[2] = sum >> 8;
    return r;
}

// A null memory gets the product's default memory. The scheduler thread starts here and is stopped
// only by the destructor.
Emulator::Emulator(ProductKind kind, std::shared_ptr<DeviceMemory> memory)
    : product_(devsim::Product(kind)),
      description_(MakeDeviceDescription(kind)),
      memory_(memory ? std::move(memory) : std::make_shared<DeviceMemory>(DefaultMemory(kind))) {
    scheduler_ = std::thread([this] { SchedulerLoop(); });
}

// First unplugs, then waits under the guard's mutex for any report being handled and clears the
// guard, so later handler calls do nothing. Only then does it stop the scheduler; delayed replies
// still pending are dropped.
Emulator::~Emulator() {
    Unplug();
    std::shared_ptr<HandlerGuard> guard;
    {
        std::lock_guard lock(mutex_);
        guard = guard_;
    }
    if (guard) {
        std::lock_guard lock(guard->mutex);  // waits for a report being handled
        guard->emulator = nullptr;
    }
    {
        std::lock_guard lock(schedulerMutex_);
        stopping_ = true;
    }
    schedulerCv_.notify_all();
    scheduler_.join();
}

// Any earlier plug is undone first. Raising generation_ keeps delayed replies from the earlier
// plug from being sent. Returns false when the host gives id 0.
bool Emulator::Plug(hid::SimHost& host) {
    Unplug();
    auto guard = std::make_shared<HandlerGuard>();
    guard->emulator = this;
    auto handler = [guard](int itf, win::HIDP_REPORT_TYPE kind, const std::uint8_t* report, std::size_t length) {
        std::lock_guard lock(guard->mutex);
        if (guard->emulator) guard->emulator->OnOutput(itf, kind, report, length);
    };
    std::lock_guard lock(mutex_);
    guard_ = guard;
    host_ = &host;
    ++generation_;
    deviceId_ = host.Plug(description_, handler);
    return deviceId_ != 0;
}

// The host is called after mutex_ is released. Raising generation_ voids delayed replies that are
// waiting.
void Emulator::Unplug() {
    hid::SimHost* host = nullptr;
    std::uint32_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (!deviceId_) return;
        host = host_;
        id = deviceId_;
        deviceId_ = 0;
        ++generation_;
    }
    host->Unplug(id);
}

// Plugs again into the host last used. Returns false if there was never one.
bool Emulator::Replug() {
    hid::SimHost* host;
    {
        std::lock_guard lock(mutex_);
        host = host_;
    }
    return host && Plug(*host);
}

bool Emulator::Plugged() const {
    std::lock_guard lock(mutex_);
    return deviceId_ != 0;
}

std::uint32_t Emulator::DeviceId() const {
    std::lock_guard lock(mutex_);
    return deviceId_;
}

// Builds the path of the command interface from the node info for the current device id. The last
// argument says whether its descriptor has more than one collection. Returns empty when no
// interface matches.
std::wstring Emulator::InterfacePath(int collection) const {
    const std::uint32_t id = DeviceId();
    auto infos = hid::SimNodeInfos(description_, id);
    for (std::size_t i = 0; i < infos.size(); ++i) {
        if (description_.interfaces[i].number != product_.commandInterface) continue;
        auto desc = hid::ParseReportDescriptor(infos[i].descriptor);
        return hid::FormatInterfacePath(infos[i], collection, desc.collections.size() > 1);
    }
    return {};
}

// The event report is its id followed by the code, low byte first. Example: code 0x0102 gives
// {kEventReportId, 0x02, 0x01}.
bool Emulator::SendEvent(std::uint16_t code) {
    return SendInput(product_.commandInterface,
                     {kEventReportId, static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8)});
}

bool Emulator::SendInput(int interfaceNumber, const std::vector<std::uint8_t>& report) {
    hid::SimHost* host;
    std::uint32_t id;
    {
        std::lock_guard lock(mutex_);
        host = host_;
        id = deviceId_;
    }
    // False while unplugged (id 0) or before any host is set.
    return host && id && host->SendInput(id, interfaceNumber, report.data(), report.size());
}

void Emulator::SetLinked(bool linked) {
    std::lock_guard lock(mutex_);
    linked_ = linked;
}

void Emulator::SetRejectLongReceiverPackets(bool reject) {
    std::lock_guard lock(mutex_);
    rejectLong_ = reject;
}

void Emulator::Inject(const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(fault);
}

void Emulator::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::vector<RecordEntry> Emulator::Record() const {
    std::lock_guard lock(mutex_);
    return {record_.begin(), record_.end()};
}

void Emulator::SetRecordLimit(std::size_t limit) {
    std::lock_guard lock(mutex_);
    // A limit of 0 becomes 1. The oldest entries are dropped until the record fits.
    recordLimit_ = limit > 0 ? limit : 1;
    while (record_.size() > recordLimit_) record_.pop_front();
}

// Keeps only the entries that passed as Ok on the command interface with that command byte.
std::vector<RecordEntry> Emulator::Requests(std::uint8_t command) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordEntry> out;
    for (const auto& e : record_)
        if (e.verdict == Verdict::Ok && e.interfaceNumber == product_.commandInterface && e.Command() == command)
            out.push_back(e);
    return out;
}

void Emulator::ClearRecord() {
    std::lock_guard lock(mutex_);
    record_.clear();
}

std::vector<RecordEntry> Emulator::TakeRecord() {
    std::lock_guard lock(mutex_);
    std::vector<RecordEntry> taken(record_.begin(), record_.end());
    record_.clear();
    return taken;
}

// Counts the entries held now. Since the record is capped by its limit, a count above the limit
// can only time out.
bool Emulator::WaitForRecord(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return recordChanged_.wait_for(lock, limit, [&] { return record_.size() >= count; });
}

// True once no delayed reply is queued or being sent.
bool Emulator::WaitForDelayedReplies(std::chrono::milliseconds limit) {
    std::unique_lock lock(schedulerMutex_);
    return delayedSent_.wait_for(lock, limit, [&] { return pending_.empty() && !sending_; });
}

void Emulator::SetCommandHook(CommandHook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void Emulator::SetLogger(std::function<void(const std::string&)> logger) {
    std::lock_guard lock(mutex_);
    logger_ = std::move(logger);
}

// Called with mutex_ held. It looks ahead at the Status fault the next matching command would
// trigger, without using it up, so Handle can leave memory unchanged. Only status 0xFF or 0xFE
// counts; a fault still being skipped does not.
bool Emulator::RefusesNext(std::uint8_t command) const {
    for (const Fault& f : faults_) {
        if (f.kind != FaultKind::Status || f.count <= 0 || f.skip > 0 || (f.command && f.command != command)) continue;
        const std::uint8_t status = f.value ? f.value : kStatusFailed;
        if (status == kStatusFailed || status == kStatusRefused) return true;
    }
    return false;
}

// The reply echoes the command, count and the two low offset bytes. Byte 7 is the status: 0 on
// success, 0xFF through fail.
Verdict Emulator::Handle(const std::uint8_t* r, std::uint8_t* reply, bool refuse) {
    DeviceMemory& m = *memory_;
    const std::uint8_t cmd = r[3];
    const std::size_t n = r[4];
    std::uint32_t off = r[5] | (r[6] << 8);
    if (cmd == 0x21) off |= static_cast<std::uint32_t>(r[7]) << 16;

    reply[0] = kCommandReportId;
    reply[3] = cmd;
    reply[4] = r[4];
    reply[5] = r[5];
    reply[6] = r[6];
    reply[7] = 0;
    auto fail = [&](Verdict v) {
        reply[7] = 0xFF;
        return v;
    };

    // The checksum is checked before anything else, the link query included.
    if (CommandChecksum(r) != (r[1] | (r[2] << 8))) return fail(Verdict::BadChecksum);
    // The link query 0xAA is answered even when unlinked: 0xFF for a linked receiver or a
    // non-receiver, 0x01 for an unlinked receiver.
    if (cmd == 0xAA) {
        reply[8] = (!product_.receiver || linked_) ? 0xFF : 0x01;
        return Verdict::Ok;
    }
    // An unlinked receiver answers every other command with command byte 0xAA and status 0.
    if (product_.receiver && !linked_) {
        reply[3] = 0xAA;
        return Verdict::NotLinked;
    }
    if (n > kMaxData) return fail(Verdict::TooLong);
    if (product_.receiver && rejectLong_ && n > kReceiverChunk) return fail(Verdict::RejectedLong);
    // A device that answers a command with a failure leaves its memory as it
    // was: what it refused is not stored. The request itself was sound, and
    // is recorded so (the fault sets the reply's status).
    if (refuse) return Verdict::Ok;
    // The hook sees every command first; returning true means it wrote the reply.
    if (hook_ && hook_(*this, r, reply)) return Verdict::Ok;
    // The model's handler writes the status byte, and a nonzero status turns the verdict into
    // Refused.
    if (IsKeyboard(product_.kind) && KeyboardCommand(m, r, reply)) return reply[7] ? Verdict::Refused : Verdict::Ok;
    if (IsMouse(product_.kind) && MouseCommand(m, r, reply)) return reply[7] ? Verdict::Refused : Verdict::Ok;

    auto read = [&](const std::uint8_t* space, std::size_t size) {
        // Example: a 100-byte space with offset 90 and count 16 reaches 106 > 100, so nothing is
        // read. The offset is at most 16 bits here and the count at most 56, so the sum cannot
        // overflow.
        if (off + n > size) return fail(Verdict::OutOfRange);
        std::memcpy(reply + 8, space + off, n);
        return Verdict::Ok;
    };
    auto write = [&](std::vector<std::uint8_t>& space) {
        if (off + n > space.size()) return fail(Verdict::OutOfRange);
        std::memcpy(space.data() + off, r + 8, n);
        return Verdict::Ok;
    };
    switch (cmd) {
        case 0x01:
            ++m.sessionsBegun;
            m.inSession = true;
            return Verdict::Ok;
        case 0x02:
            ++m.sessionsEnded;
            m.inSession = false;
            return Verdict::Ok;
        case 0x03: {
            // The block is 37 bytes; bytes past it read as 0.
            if (off + n > 256) return fail(Verdict::OutOfRange);
            // Example: offset 30, count 10 over the 37-byte block copies bytes 30 to 36 and
            // zero-fills the last 3.
            for (std::size_t i = 0; i < n; ++i) reply[8 + i] = off + i < m.info.size() ? m.info[off + i] : 0;
            return Verdict::Ok;
        }
        case 0x05:
            return read(m.params.data(), m.params.size());
        case 0x06:
            return write(m.params);
        case 0x07:
            return read(m.layout.data(), m.layout.size());
        case 0x09:
            return write(m.keyMap);
        case 0x0A:
            return read(m.colors.data(), m.colors.size());
        case 0x0B:
            return write(m.colors);
        case 0x12:
            // The packet is counted even when the write that follows is out of range.
            ++m.livePackets;
            return write(m.liveColors);
        case 0x15:
            return write(m.macros);
        case 0x17:
            return write(m.shoot);
        case 0x1A:
            return read(m.status.data(), m.status.size());
        case 0x1B:
            return read(m.ledMap.data(), m.ledMap.size());
        case 0x1C:
            ++m.lightOnCount;
            return Verdict::Ok;
        case 0x21:
            // The screen grows to fit each write and never shrinks, up to 16 MiB.
            if (off + n > kMaxScreen) return fail(Verdict::OutOfRange);
            if (m.screen.size() < off + n) m.screen.resize(off + n);
            std::memcpy(m.screen.data() + off, r + 8, n);
            return Verdict::Ok;
        case 0x23:
            ++m.screenBegins;
            return Verdict::Ok;
        case 0x29:
            return write(m.clock);
        default:
            return fail(Verdict::UnknownCommand);
    }
}

// Runs on the host's delivery thread. The entry is built before the lock; sorting, handling and
// recording happen under mutex_.
void Emulator::OnOutput(int interfaceNumber, win::HIDP_REPORT_TYPE kind, const std::uint8_t* report,
                        std::size_t length) {
    RecordEntry entry;
    entry.time = std::chrono::steady_clock::now();
    entry.interfaceNumber = interfaceNumber;
    entry.kind = kind;
    entry.bytes.assign(report, report + length);

    std::vector<Outgoing> out;
    bool unplug = false;
    bool replug = false;
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = generation_;
        // Reports on other interfaces, or of other kinds, are recorded but not answered.
        if (interfaceNumber != product_.commandInterface || kind != win::HidP_Output) {
            entry.verdict = Verdict::NotCommand;
        } else if (product_.kind == ProductKind::Headset && length > 0 && report[0] == kLedReportId) {
            entry.verdict = TakeLedReport(*memory_, report, length) ? Verdict::LedReport : Verdict::BadLedReport;
        } else if (length != kCommandReportLength) {
            entry.verdict = Verdict::BadLength;
        } else if (report[0] != kCommandReportId) {
            entry.verdict = Verdict::BadReportId;
        } else {
            std::vector<std::uint8_t> reply(kCommandReportLength, 0);
            const std::uint8_t cmd = report[3];
            // RefusesNext is evaluated before the loop below uses up the fault counts.
            entry.verdict = Handle(report, reply.data(), RefusesNext(cmd));
            Outgoing o;
            bool send = true;
            bool corrupt = false;
            // Each matching fault applies in list order, so a later one can overwrite a reply byte
            // an earlier one set. skip lets matching commands pass first. Example: skip 2 with
            // count 1 hits the third matching command.
            for (auto& f : faults_) {
                if (f.count <= 0 || (f.command && f.command != cmd)) continue;
                if (f.skip > 0) {
                    --f.skip;
                    continue;
                }
                --f.count;
                switch (f.kind) {
                    case FaultKind::NoReply:
                        send = false;
                        break;
                    case FaultKind::Delay:
                        o.delayMs = f.delayMs;
                        break;
                    case FaultKind::OtherCommand:
                        reply[3] = f.value ? f.value : static_cast<std::uint8_t>(cmd + 1);
                        break;
                    case FaultKind::Duplicate:
                        o.copies = 2;
                        break;
                    case FaultKind::Status:
                        reply[7] = f.value ? f.value : kStatusFailed;
                        break;
                    case FaultKind::BadChecksum:
                        corrupt = true;
                        break;
                    case FaultKind::Unplug:
                        send = false;
                        unplug = true;
                        break;
                    case FaultKind::Replug:
                        send = false;
                        unplug = replug = true;
                        break;
                }
            }
            // Spent faults are removed so the list holds only live ones.
            faults_.erase(std::remove_if(faults_.begin(), faults_.end(), [](const Fault& f) { return f.count <= 0; }),
                          faults_.end());
            // The checksum is computed after the faults, so a changed command or status still has
            // a valid checksum. BadChecksum flips bits afterwards.
            const std::uint16_t sum = CommandChecksum(reply.data());
            reply[1] = sum & 0xFF;
            reply[2] = sum >> 8;
            if (corrupt) reply[1] ^= 0x5A;
            if (send) {
                o.report = std::move(reply);
                out.push_back(std::move(o));
            }
            if (logger_) {
                char line[160];
                std::snprintf(line, sizeof line, "%s: command 0x%02X count %u offset %u: %s%s", product_.name, cmd,
                              report[4], entry.Offset(), VerdictName(entry.verdict),
                              send ? "" : (unplug ? " (unplugged)" : " (no reply)"));
                logger_(line);
            }
        }
        // Every report is recorded, whatever its verdict.
        record_.push_back(std::move(entry));
        while (record_.size() > recordLimit_) record_.pop_front();
    }
    // Waiters are notified after the lock is released.
    recordChanged_.notify_all();
    // Replies are sent after mutex_ is released, because SendInput, Unplug and Replug each lock
    // mutex_.
    for (const auto& o : out) Send(o, generation);
    // With these faults send is false, so no reply precedes the unplug.
    if (replug) {
        Replug();
    } else if (unplug) {
        Unplug();
    }
}

// Delayed copies share one due time and carry the generation captured when the request arrived.
void Emulator::Send(const Outgoing& out, std::uint64_t generation) {
    if (out.delayMs > 0) {
        {
            std::lock_guard lock(schedulerMutex_);
            for (int i = 0; i < out.copies; ++i)
                pending_.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(out.delayMs),
                                    out.report, generation});
        }
        schedulerCv_.notify_all();
        return;
    }
    for (int i = 0; i < out.copies; ++i) SendInput(product_.commandInterface, out.report);
}

// Waits for the earliest due reply and sends it, until the destructor sets stopping_.
void Emulator::SchedulerLoop() {
    std::unique_lock lock(schedulerMutex_);
    while (!stopping_) {
        if (pending_.empty()) {
            schedulerCv_.wait(lock);
            continue;
        }
        auto next = std::min_element(pending_.begin(), pending_.end(),
                                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
        // A copy: a reply scheduled while this waits may move the queue.
        const auto due = next->due;
        // A reply queued while this waits wakes it early, and the earliest reply is then looked up
        // again.
        if (std::chrono::steady_clock::now() < due) {
            schedulerCv_.wait_until(lock, due);
            continue;
        }
        Pending p = std::move(*next);
        pending_.erase(next);
        // sending_ keeps WaitForDelayedReplies waiting while a reply is in flight with the lock
        // released.
        sending_ = true;
        // Released so Send can queue meanwhile, and so schedulerMutex_ and mutex_ are never held
        // together.
        lock.unlock();
        bool current;
        {
            std::lock_guard state(mutex_);
            current = p.generation == generation_;
        }
        if (current) SendInput(product_.commandInterface, p.report);  // a reply from before a replug is lost
        lock.lock();
        sending_ = false;
        // Notified after each reply, whether it was sent or dropped.
        delayedSent_.notify_all();
    }
}

}  // namespace tavrik::devsim
