// The hand-over of the image's objects from the interpreter to the flat file's writer.
// kxd gives the writer a thread of its own (`ownThread`): the interpreter hands the
// objects over in batches, each with what the writer is to know of the shapes it uses
// the first time, and the writer's batches are used again, so that no batch costs the
// system new memory; the objects are written into them past the caches (streamObject).
// Writing is about two fifths of a conversion: a free processor takes nearly a third off
// the time, and beside other work on every processor the second thread costs about a
// fifteenth (docs/measurements.md). Without `ownThread` the writer writes each
// object as it comes, on the interpreter's thread. Either way the writer's reports are
// kept and given after its last object, and a fault it stops at ends the conversion as
// if it had happened in the interpreter, before any fault later in the file.
#pragma once

#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "gerber/porting.h"
#include "importer/image/image_object.h"
#include "importer/image/image_record.h"
#include "importer/writing/flat_writer.h"

// A batch's objects, made once and filled again for each batch: objects made for each
// batch would be written twice, the first time only to be set up.
struct BatchObjects {
    std::unique_ptr<ImageObject[]> slots;
    std::size_t count = 0;

    bool empty() const { return count == 0; }
    std::size_t size() const { return count; }
    void clear() { count = 0; }
    const ImageObject& operator[](std::size_t n) const { return slots[n]; }
    // The next slot, which must be there (WriterThread::kBatchObjects in all).
    ImageObject& next() { return slots[count++]; }
};

struct ObjectBatch {
    BatchObjects objects;
    // Shapes the writer learns before the object at `before`, in order of their index.
    struct Note {
        std::size_t before;
        WriterShape shape;
    };
    std::vector<Note> notes;
    bool source = false;  // the source's units and format, before the first object
    std::string units, format;
};

// Copies the object into `copy` a field at a time. It was written a field at a time a
// moment ago; read back in larger pieces, as the compiler would copy it, the processor
// would wait for those writes to reach its cache (the reads are volatile so that they
// stay apart).
[[gnu::always_inline]] inline void copyObject(ImageObject& copy, const ImageObject& object) {
    const volatile ImageObject& from = object;
    copy.kind = from.kind;
    copy.dark = from.dark;
    copy.clockwise = from.clockwise;
    copy.shape = from.shape;
    copy.from.x = from.from.x;
    copy.from.y = from.from.y;
    copy.to.x = from.to.x;
    copy.to.y = from.to.y;
    copy.centre.x = from.centre.x;
    copy.centre.y = from.centre.y;
    copy.sweep = from.sweep;
    copy.place.line = from.place.line;
    copy.place.column = from.place.column;
}

// The layout streamObject writes the ten words of, where it does.
static_assert(!porting::kStoresPastCaches ||
              (sizeof(ImageObject) == 80 && offsetof(ImageObject, dark) == 1 &&
               offsetof(ImageObject, clockwise) == 2 && offsetof(ImageObject, shape) == 4 &&
               offsetof(ImageObject, from) == 8 && offsetof(ImageObject, to) == 24 &&
               offsetof(ImageObject, centre) == 40 && offsetof(ImageObject, sweep) == 56 &&
               offsetof(ImageObject, place) == 64 && sizeof(Point) == 16 &&
               sizeof(SourcePlace) == 16 && offsetof(SourcePlace, column) == 8));

// The same into a batch the writer's processor read last, past the caches where the
// processor can (gerber/porting.h): a write into its caches would wait until the
// writer's processor gave up each line, which takes longer than the copy itself. The
// object is written as its ten words, whole lines at a time, and seen by the writer once
// the batch is handed over (after porting::fenceStoresPastCaches); the words are read as
// the object's fields only on the writer's thread, after the hand-over's lock. Elsewhere
// it is copyObject, its portable twin.
[[gnu::always_inline]] inline void streamObject(ImageObject& copy, const ImageObject& object) {
    if constexpr (!porting::kStoresPastCaches) {
        copyObject(copy, object);
    } else {
        const volatile ImageObject& from = object;
        auto* const word = reinterpret_cast<long long*>(&copy);
        const auto put = [word](int n, auto value) {
            porting::storeWordPastCaches(word + n, std::bit_cast<long long>(value));
        };
        put(0, static_cast<long long>(static_cast<unsigned char>(from.kind)) |
                   static_cast<long long>(from.dark) << 8 |
                   static_cast<long long>(from.clockwise) << 16 |
                   static_cast<long long>(static_cast<std::uint32_t>(from.shape)) << 32);
        put(1, double{from.from.x});
        put(2, double{from.from.y});
        put(3, double{from.to.x});
        put(4, double{from.to.y});
        put(5, double{from.centre.x});
        put(6, double{from.centre.y});
        put(7, double{from.sweep});
        put(8, static_cast<long long>(from.place.line));
        put(9, static_cast<long long>(from.place.column));
    }
}

// The writer's end of the pipeline, the last stage: takes each object of the image
// (from the painting stage) into the flat file.
class WriterThread {
  public:
    // Makes ready to write into `writer` the objects of the image `record` describes,
    // starting a thread of its own for the writer when `ownThread`; the writer's reports
    // go to a Diagnostics of its own, named as `diagnostics` is.
    WriterThread(FlatWriter& writer, const ImageRecord& record, const Diagnostics& diagnostics,
                 bool ownThread);
    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;
    ~WriterThread();  // stops the thread, leaving the rest unwritten, unless finished

    // About 80 kB of objects.
    static constexpr std::size_t kBatchObjects = 1024;

    // Hands one object over: writes it, or adds it to the batch for the writer's thread.
    // Throws the writer's fault (with a thread of its own, once it has stopped at one).
    void take(const ImageObject& object);

    // Hands the rest over and waits for the writer to write it all, when it has a thread
    // of its own; gives its reports to `diagnostics` and rethrows its fault if it stopped
    // at one.
    void finish(Diagnostics& diagnostics);

    // For a reading that stops at a fault: waits for the writer to write what it was
    // handed and rethrows its fault if it stopped at one, since that fault lies earlier in
    // the file. Returns when it did not.
    void rethrowWritersFault();

  private:
    void takeSlowly(const ImageObject& object);
    // What the writer on the interpreter's thread is to know before an object of `shape`.
    void tellWriter(int shape);
    void run();   // the writer's thread
    void hand();  // the filled batch to the writer's thread
    void stop();
    // Hands the rest over and waits until the writer has written it, or stopped at a fault.
    void drain();

    const bool ownThread_;
    FlatWriter& writer_;
    const ImageRecord& record_;
    Diagnostics reports_;  // the writer's own, given to the interpreter's at the end
    std::ostringstream reportText_;
    std::size_t shapesSent_ = 0;
    bool sourceSent_ = false;
    ObjectBatch filling_;

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ObjectBatch> queue_;
    std::vector<ObjectBatch> spare_;  // written, their memory kept for the next
    bool closed_ = false;             // no further batch comes
    bool stopped_ = false;            // the writer is to give up
    std::atomic<bool> failed_ = false;
    std::exception_ptr failure_;
};

inline void WriterThread::take(const ImageObject& object) {
    if (sourceSent_ && object.shape < static_cast<int>(shapesSent_)) [[likely]] {
        if (!ownThread_) {
            writeObject(writer_, object);
            return;
        }
        // The batch is handed over, and the writer's fault looked at, by the longer way.
        BatchObjects& objects = filling_.objects;
        if (objects.size() + 1 < kBatchObjects && !failed_.load(std::memory_order_relaxed))
            [[likely]] {
            streamObject(objects.next(), object);
            return;
        }
    }
    takeSlowly(object);
}
