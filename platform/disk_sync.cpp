/*
 * Runs fdatasync on a second thread whenever the reported size is kDiskSyncPiece ahead of the last
 * synced one. grown() reports sizes and wakes run(); stop() ends it without a last sync.
 */
#include "platform/disk_sync.h"

#include <unistd.h>

#include <cerrno>

DiskSync::DiskSync(int fd) : fd_(fd), thread_([this] { run(); }) {}

DiskSync::~DiskSync() {
    stop();
}

void DiskSync::grown(std::int64_t bytes) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        bytes_ = bytes;
        if (bytes_ - synced_ < kDiskSyncPiece) return;
    }
    wake_.notify_one();
}

int DiskSync::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    return failure_;
}

void DiskSync::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || bytes_ - synced_ >= kDiskSyncPiece; });
        if (stopping_) return;
        // grown() may raise bytes_ during the sync: going from 8 MiB to 17 leaves 9 unsynced, so
        // another sync follows at once.
        const std::int64_t bytes = bytes_;
        lock.unlock();
        const int result = ::fdatasync(fd_);
        const int reason = errno;
        lock.lock();
        if (result != 0 && failure_ == 0) failure_ = reason;
        synced_ = bytes;
    }
}
