#include "link/window_thread.h"

#include <atomic>
#include <cstdio>

#include "link/debug_log.h"

namespace window_thread {

namespace {

std::atomic<std::thread::id> marked{};
std::atomic<uint32_t> refused{0};

}  // namespace

Mark::Mark() : before_(marked.exchange(std::this_thread::get_id())) {}

Mark::~Mark() { marked.store(before_); }

bool IsCurrent() { return marked.load() == std::this_thread::get_id(); }

void NoteRefused(uint8_t command) {
    refused.fetch_add(1);
    char text[128];
    std::snprintf(text, sizeof text, "device command 0x%02X refused: asked on the window's thread", unsigned(command));
    WriteDiagnostic(text);
}

uint32_t TakeRefused() { return refused.exchange(0); }

}  // namespace window_thread
