// Writing a large file on a thread of its own, while the program goes on making it.
//
// A PCB file of a large board runs to hundreds of megabytes. Copying it into the
// system and making it durable (the disk takes about a millisecond a megabyte to
// store what is synced) would otherwise stop the translation for every piece and
// leave the whole file to the sync before the rename. The thread writes the buffers
// handed to it in order, and syncs the file each time another kSyncPiece bytes have
// been written, so that the last sync finds little left.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BackgroundWriter {
  public:
    // Starts the thread for the file open as `fd`, which must stay open until finish.
    explicit BackgroundWriter(int fd);
    ~BackgroundWriter();  // drops what is not written yet, and stops
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Takes the bytes of `buffer` to be written after those handed over before, and
    // leaves `buffer` empty, with the memory of a buffer written already where there is
    // one. Waits while kQueued buffers are still waiting, so memory stays bounded.
    void hand(std::string& buffer);

    // The errno of the first write or sync that failed, or 0. Once one failed nothing
    // more is written.
    int failure();

    // Waits until everything handed over is written, and stops the thread; gives what
    // failure() gives.
    int finish();

    static constexpr std::int64_t kSyncPiece = 2 * 1024 * 1024;
    static constexpr std::size_t kQueued = 2;

  private:
    void run();

    const int fd_;
    std::mutex mutex_;  // guards all that follows
    std::condition_variable work_;
    std::condition_variable room_;
    std::deque<std::string> queue_;
    std::vector<std::string> spare_;
    bool stopping_ = false;
    int failure_ = 0;
    std::thread thread_;
};
