/*
 * Node parses its report descriptor once, then keeps one shared TopCollection and one interface
 * path per top collection, plus weak references to the open handles that use it. Input from the
 * backend enters through DeliverInput, which frames each report and hands it to every reading
 * handle of the collection that owns its report id. MarkGone clears presence and tells every live
 * handle. AddOpen applies share-mode rules among opens of the same collection, and AddOpen and
 * RemoveOpen report the reader count to OnReadersChanged only after the lock is given up.
 */
#include "platform/hid/hid_backend.h"
#include "platform/hid/open_state.h"

#include <algorithm>

namespace tavrik::hid {

Node::Node(NodeInfo info) : info_(std::move(info)), descriptor_(ParseReportDescriptor(info_.descriptor)) {
    for (const auto& c : descriptor_.collections) collections_.push_back(std::make_shared<const TopCollection>(c));
    // Paths are numbered from 1, and FormatInterfacePath is told whether the node has more than
    // one collection.
    for (std::size_t i = 0; i < collections_.size(); ++i)
        paths_.push_back(FormatInterfacePath(info_, static_cast<int>(i + 1), collections_.size() > 1));
}

Node::~Node() = default;

bool Node::Present() const { return present_.load(); }

void Node::DeliverInput(const std::uint8_t* report, std::size_t length) {
    if (!report || length == 0) return;
    // Without report ids the id is taken as 0, and the report still carries a leading byte that
    // the id overwrites below.
    const std::uint8_t id = descriptor_.usesReportIds ? report[0] : 0;
    const int col = descriptor_.CollectionOfReport(win::HidP_Input, id);
    if (col < 0) return;
    // Shorter reports are padded with zeros and longer ones are cut to the collection's input
    // length: with a length of 9 and a 5-byte report, four zero bytes follow.
    const std::size_t full = collections_[col]->reportLength[win::HidP_Input];
    std::vector<std::uint8_t> framed(full, 0);
    std::copy_n(report, std::min(length, full), framed.begin());
    framed[0] = id;
    std::vector<std::shared_ptr<OpenState>> targets;
    {
        // Targets are gathered under the node lock, and Push runs after it is released, so the
        // node lock is never held while a handle's own lock is taken.
        std::lock_guard lock(mutex_);
        if (!present_) return;
        for (const auto& w : opens_) {
            auto s = w.lock();
            if (s && s->CollectionIndex() == static_cast<std::size_t>(col) && (s->Access() & win::GENERIC_READ))
                targets.push_back(std::move(s));
        }
    }
    for (const auto& s : targets) s->Push(framed);
}

void Node::MarkGone() {
    std::vector<std::shared_ptr<OpenState>> targets;
    {
        std::lock_guard lock(mutex_);
        // Clearing presence first makes AddOpen refuse new opens and DeliverInput drop reports
        // while the handles are told.
        present_ = false;
        for (const auto& w : opens_)
            if (auto s = w.lock()) targets.push_back(std::move(s));
    }
    for (const auto& s : targets) s->Gone();
}

namespace {

bool Conflicts(win::DWORD accessA, win::DWORD shareB) {
    // A conflicts with B when B does not share what A asks for: read access against a share of
    // only FILE_SHARE_WRITE conflicts.
    return ((accessA & win::GENERIC_READ) && !(shareB & win::FILE_SHARE_READ)) ||
           ((accessA & win::GENERIC_WRITE) && !(shareB & win::FILE_SHARE_WRITE));
}

}  // namespace

bool Node::AddOpen(const std::shared_ptr<OpenState>& state, win::DWORD* error) {
    std::size_t readers = 0;
    {
        std::lock_guard lock(mutex_);
        if (!present_) {
            *error = win::ERROR_FILE_NOT_FOUND;
            return false;
        }
        const win::DWORD access = state->Access() & (win::GENERIC_READ | win::GENERIC_WRITE);
        // Expired weak references are pruned on every open, so the list does not grow with closed
        // handles.
        opens_.erase(std::remove_if(opens_.begin(), opens_.end(), [](const auto& w) { return w.expired(); }),
                     opens_.end());
        // Opens with neither read nor write access never conflict, whether they are the new open
        // or an existing one.
        if (access != 0) {
            for (const auto& w : opens_) {
                auto other = w.lock();
                if (!other || other->CollectionIndex() != state->CollectionIndex()) continue;
                const win::DWORD otherAccess = other->Access() & (win::GENERIC_READ | win::GENERIC_WRITE);
                if (otherAccess == 0) continue;
                // The check runs both ways, so each side's access must be allowed by the other
                // side's share mode.
                if (Conflicts(access, other->Share()) || Conflicts(otherAccess, state->Share())) {
                    *error = win::ERROR_SHARING_VIOLATION;
                    return false;
                }
            }
        }
        opens_.push_back(state);
        for (const auto& w : opens_)
            if (auto s = w.lock(); s && (s->Access() & win::GENERIC_READ)) ++readers;
    }
    // The count includes the new open, and it is reported only when that open can read.
    if (state->Access() & win::GENERIC_READ) OnReadersChanged(readers);
    return true;
}

void Node::RemoveOpen(const OpenState* state) {
    std::size_t readers = 0;
    bool wasReader = false;
    {
        std::lock_guard lock(mutex_);
        opens_.erase(std::remove_if(opens_.begin(), opens_.end(),
                                    [&](const auto& w) {
                                        auto s = w.lock();
                                        // Only the removal of a reading open is reported, together
                                        // with how many readers remain.
                                        if (s.get() == state) wasReader = state->Access() & win::GENERIC_READ;
                                        return !s || s.get() == state;
                                    }),
                     opens_.end());
        for (const auto& w : opens_)
            if (auto s = w.lock(); s && (s->Access() & win::GENERIC_READ)) ++readers;
    }
    if (wasReader) OnReadersChanged(readers);
}

}  // namespace tavrik::hid
