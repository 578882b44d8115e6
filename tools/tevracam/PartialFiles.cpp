#include "PartialFiles.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tevracam {
namespace {

constexpr std::size_t kSlotCount = 64;  // at least the largest --jobs
constexpr std::size_t kPathSize = 4096;

enum SlotState : int { kFree = 0, kClaimed = 1, kHoldsPath = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    char path[kPathSize];
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slot states");

// Never destroyed: a signal may arrive while the process exits.
std::array<Slot, kSlotCount>& slots() {
    static auto* table = new std::array<Slot, kSlotCount>();
    return *table;
}

}  // namespace

PartialFile::PartialFile(const std::string& pattern) {
    if (pattern.size() < kPathSize) {
        for (std::size_t i = 0; i < kSlotCount; ++i) {
            int expected = kFree;
            if (slots()[i].state.compare_exchange_strong(expected, kClaimed)) {
                slot = static_cast<int>(i);
                std::memcpy(slots()[i].path, pattern.c_str(), pattern.size() + 1);
                slots()[i].state.store(kHoldsPath);
                return;
            }
        }
    }
    fallback = pattern;
}

PartialFile::~PartialFile() {
    if (slot >= 0) slots()[static_cast<std::size_t>(slot)].state.store(kFree);
}

int PartialFile::create() {
    return ::mkstemp(slot >= 0 ? slots()[static_cast<std::size_t>(slot)].path : fallback.data());
}

const char* PartialFile::path() const {
    return slot >= 0 ? slots()[static_cast<std::size_t>(slot)].path : fallback.c_str();
}

void removePartialFiles() {
    // A path read while mkstemp rewrites it, or one already renamed, names no
    // file: unlink then fails harmlessly.
    for (auto& slot : slots()) {
        if (slot.state.load() == kHoldsPath) ::unlink(slot.path);
    }
}

}  // namespace tevracam
