/*
 * Moves filled buffers from a producer to one writing thread through a short queue, and sends
 * emptied ones back as spares for reuse. hand() queues a buffer and wakes run(), which writes it
 * with the mutex released, so the producer can go on filling the next. finish() lets run() drain
 * the queue before joining it.
 */
#include "platform/background_writer.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Writes all of `bytes`; the errno of a failure, or 0.
int writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

BackgroundWriter::BackgroundWriter(int fd) : fd_(fd), thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // A buffer that run() has already taken is still written; only the queued ones are
        // dropped.
        queue_.clear();
    }
    finish();
}

void BackgroundWriter::hand(std::string& buffer) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return queue_.size() < kQueued; });
    queue_.push_back(std::move(buffer));
    buffer.clear();
    if (!spare_.empty()) {
        buffer = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    work_.notify_one();
}

int BackgroundWriter::failure() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

int BackgroundWriter::finish() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    work_.notify_one();
    // Once joined, no thread writes failure_ any more, so it is read without the lock; a second
    // call skips the join.
    if (thread_.joinable()) thread_.join();
    return failure_;
}

void BackgroundWriter::run() {
    std::int64_t unsynced = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and all written
        std::string buffer = std::move(queue_.front());
        queue_.pop_front();
        // After a failure buffers are still taken and recycled, unwritten, so hand() does not wait
        // for room that would never come.
        const bool failed = failure_ != 0;
        lock.unlock();
        room_.notify_one();

        int reason = 0;
        if (!failed) {
            reason = writeAll(fd_, buffer);
            unsynced += static_cast<std::int64_t>(buffer.size());
            if (reason == 0 && unsynced >= kSyncPiece) {
                if (::fdatasync(fd_) != 0) reason = errno;
                unsynced = 0;
            }
        }
        buffer.clear();

        lock.lock();
        if (reason != 0 && failure_ == 0) failure_ = reason;
        spare_.push_back(std::move(buffer));
    }
}
