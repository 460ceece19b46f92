// Sending a large file to the disk while it is still being written.
//
// Making a file durable costs the time the disk takes to store it: for a PCB file of
// hundreds of megabytes, a good part of a second if it all waits for the sync before
// the rename. A DiskSync thread syncs the file each time another piece of it has been
// written, alongside the work that writes it, so that the last sync finds little left.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class DiskSync {
  public:
    // Starts the thread for the file open as `fd`, which stays open until it is stopped.
    explicit DiskSync(int fd);
    ~DiskSync();  // stops it, waiting for a sync under way
    DiskSync(const DiskSync&) = delete;
    DiskSync& operator=(const DiskSync&) = delete;

    // The file now holds `bytes` bytes.
    void grown(std::int64_t bytes);

    // Stops the thread; gives the errno of a sync that failed, or 0.
    int stop();

  private:
    void run();

    const int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::int64_t bytes_ = 0;  // the rest is guarded by mutex_
    std::int64_t synced_ = 0;
    bool stopping_ = false;
    int failure_ = 0;
    std::thread thread_;
};

// How much more of a file must be written before it is synced again.
inline constexpr std::int64_t kDiskSyncPiece = 8 * 1024 * 1024;
