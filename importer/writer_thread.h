// The flat file written on a thread of its own while the interpreter reads on: for a
// large file the writing costs about three fifths of what the reading does (130 million
// instructions against 210 million for 10 MiB), and beside other work on the machine
// two threads finish sooner than one that does both (the README's Measured section).
// The interpreter hands the objects over in batches, each with what the writer is to
// know of the shapes it uses the first time; the writer's reports are kept and given
// after its last object, and a fault it stops at ends the conversion as if it had
// happened in the interpreter.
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

// Starts the thread that writes into `writer`; its reports go to a Diagnostics of the
// thread's own, named as `diagnostics` is.
void startWriterThread(WriterThread& thread, FlatWriter& writer, const Diagnostics& diagnostics);

// Hands one object over (the interpreter's sink). Rethrows the writer's fault, once it
// has stopped at one.
void sendObject(WriterThread& thread, const Interpreter& interpreter, const ImageObject& object);

// Hands the rest over, waits for the writer to write it all, gives its reports to
// `diagnostics` and rethrows its fault if it stopped at one.
void finishWriterThread(WriterThread& thread, Diagnostics& diagnostics);
