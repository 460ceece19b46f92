// The hand-over of the image's objects from the interpreter to the flat file's writer.
// kxd gives the writer a thread of its own (`ownThread`): the interpreter hands the
// objects over in batches, each with what the writer is to know of the shapes it uses
// the first time, and the writer's batches are used again, so that no batch costs the
// system new memory. Writing is about two fifths of a conversion, but the objects'
// passing between processors costs some of that back: a free processor takes about a
// sixth off the time, and beside other work on every processor the second thread costs
// about a twentieth (the README's Measured section). Without `ownThread` the writer writes each
// object as it comes, on the interpreter's thread. Either way the writer's reports are
// kept and given after its last object, and a fault it stops at ends the conversion as
// if it had happened in the interpreter, before any fault later in the file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "importer/flat_writer.h"
#include "importer/gerber_interpreter.h"

struct ObjectBatch {
    std::vector<ImageObject> objects;
    // Shapes the writer learns before the object at `before`, in order of their index.
    struct Note {
        std::size_t before;
        WriterShape shape;
    };
    std::vector<Note> notes;
    bool source = false;  // the source's units and format, before the first object
    std::string units, format;
};

struct WriterThread {
    WriterThread() = default;
    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;
    ~WriterThread();  // stops the thread, leaving the rest unwritten, unless finished

    // A batch stays in the processor's own cache (about 90 kB of objects).
    static constexpr std::size_t kBatchObjects = 1024;

    bool ownThread = false;  // set before startWriterThread
    FlatWriter* writer = nullptr;
    Diagnostics reports;  // the writer's own, given to the interpreter's at the end
    std::ostringstream reportText;
    std::size_t shapesSent = 0;
    bool sourceSent = false;
    ObjectBatch filling;

    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<ObjectBatch> queue;
    std::vector<ObjectBatch> spare;  // written, their memory kept for the next
    bool closed = false;             // no further batch comes
    bool stopped = false;            // the writer is to give up
    std::atomic<bool> failed = false;
    std::exception_ptr failure;
};

// Makes ready to write into `writer`, starting its thread when it has one of its own;
// the writer's reports go to a Diagnostics of its own, named as `diagnostics` is.
void startWriterThread(WriterThread& thread, FlatWriter& writer, const Diagnostics& diagnostics);

// Hands one object over (the interpreter's sink): writes it, or adds it to the batch
// for the writer's thread. Throws the writer's fault (with a thread of its own, once it
// has stopped at one).
void sendObjectSlowly(WriterThread& thread, const Interpreter& interpreter,
                      const ImageObject& object);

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

inline void sendObject(WriterThread& thread, const Interpreter& interpreter,
                       const ImageObject& object) {
    if (thread.sourceSent && object.shape < static_cast<int>(thread.shapesSent)) [[likely]] {
        if (!thread.ownThread) {
            writeObject(*thread.writer, object);
            return;
        }
        // The batch is handed over, and the writer's fault looked at, by the longer way.
        std::vector<ImageObject>& objects = thread.filling.objects;
        if (objects.size() + 1 < WriterThread::kBatchObjects &&
            !thread.failed.load(std::memory_order_relaxed)) [[likely]] {
            copyObject(objects.emplace_back(), object);
            return;
        }
    }
    sendObjectSlowly(thread, interpreter, object);
}

// Hands the rest over and waits for the writer to write it all, when it has a thread
// of its own; gives its reports to `diagnostics` and rethrows its fault if it stopped at
// one.
void finishWriterThread(WriterThread& thread, Diagnostics& diagnostics);

// For a reading that stops at a fault: waits for the writer to write what it was handed
// and rethrows its fault if it stopped at one, since that fault lies earlier in the file.
// Returns when it did not.
void rethrowWritersFault(WriterThread& thread);
