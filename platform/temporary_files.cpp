#include "platform/temporary_files.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// The most at once: kxd's four outputs, each with a link to its earlier file while
// they are renamed together.
constexpr int kSlots = 8;

struct Slot {
    std::atomic<int> inUse{0};
    char path[PATH_MAX] = {};
};

Slot slots[kSlots];

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots");

}  // namespace

void noteTemporary(const std::string& path) {
    // A length of exactly PATH_MAX is refused too, as the copy includes the terminating null.
    if (path.size() >= PATH_MAX) return;
    for (Slot& slot : slots) {
        if (slot.inUse.load() != 0) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.inUse.store(1);
        return;
    }
}

void forgetTemporary(const std::string& path) {
    for (Slot& slot : slots) {
        // Clears every slot holding this path, so one noted twice is forgotten whole.
        if (slot.inUse.load() != 0 && path == slot.path) slot.inUse.store(0);
    }
}

void removeTemporaries() {
    for (Slot& slot : slots) {
        // A failed unlink is ignored and the remaining slots are still tried.
        if (slot.inUse.load() != 0) ::unlink(slot.path);
    }
}
