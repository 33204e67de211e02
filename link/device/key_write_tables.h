#pragma once
// KeyWriteTables: what a family's writes of keys read of its device (the
// tables a connect reads). The UI thread takes the tables of a connect at
// once, never waiting for a write under way, which may hold the device for
// seconds; a write reads the tables as they were when it began, from its
// macro table to its key map, so that the two agree.

#include <memory>
#include <mutex>
#include <utility>

template <class Tables>
class KeyWriteTables {
public:
    // UI thread: the tables read from the device.
    void Take(Tables tables) {
        auto taken = std::make_shared<const Tables>(std::move(tables));
        std::lock_guard<std::mutex> lock(lock_);
        latest_ = std::move(taken);
    }
    // The thread of a write of keys, as it begins and ends (writes go one at
    // a time, under ArrivalKeyWrite::Exclusive): it reads the tables taken
    // last until it ends.
    void Pin(bool pinned) {
        std::lock_guard<std::mutex> lock(lock_);
        pinned_ = pinned ? latest_ : nullptr;
    }
    // What a write reads: those of the write under way, else the latest.
    std::shared_ptr<const Tables> ForWrite() const {
        std::lock_guard<std::mutex> lock(lock_);
        return pinned_ ? pinned_ : latest_;
    }

private:
    mutable std::mutex lock_;
    std::shared_ptr<const Tables> latest_ = std::make_shared<const Tables>();
    std::shared_ptr<const Tables> pinned_;
};
