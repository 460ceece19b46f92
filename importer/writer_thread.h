// The hand-over of the image's objects from the interpreter to the flat file's writer.
// The writer writes each object as it comes, on the interpreter's thread: with the
// writing at about three fifths of the reading (130 million instructions against 210
// million for 10 MiB), a second thread saved time only while a processor stood free
// for it, and beside other work on the machine it cost more than it saved (the
// README's Measured section). `ownThread` gives the writer a thread of its own again:
// the interpreter then hands the objects over in batches, each with what the writer is
// to know of the shapes it uses the first time. Either way the writer's reports are
// kept and given after its last object, and a fault it stops at ends the conversion as
// if it had happened in the interpreter.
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
    bool closed = false;   // no further batch comes
    bool stopped = false;  // the writer is to give up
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

inline void sendObject(WriterThread& thread, const Interpreter& interpreter,
                       const ImageObject& object) {
    if (!thread.ownThread && thread.sourceSent &&
        object.shape < static_cast<int>(thread.shapesSent)) [[likely]] {
        writeObject(*thread.writer, object);
        return;
    }
    sendObjectSlowly(thread, interpreter, object);
}

// Hands the rest over and waits for the writer to write it all, when it has a thread
// of its own; gives its reports to `diagnostics` and rethrows its fault if it stopped at
// one.
void finishWriterThread(WriterThread& thread, Diagnostics& diagnostics);
