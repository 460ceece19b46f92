#include "importer/writing/writer_thread.h"

#include <utility>

namespace {

constexpr std::size_t kBatchObjects = WriterThread::kBatchObjects;
constexpr std::size_t kQueuedBatches = 16;  // about 1.3 MB of objects at most
// A writer that has caught up sleeps until this many batches wait: each wake-up may find
// the writer on another processor, its caches cold, so it should come seldom.
constexpr std::size_t kWakingBatches = 4;

void writeBatch(FlatWriter& writer, const ObjectBatch& batch) {
    if (batch.source && !writer.sourceKnown) {
        writer.sourceUnits = batch.units;
        writer.sourceFormat = batch.format;
        writer.sourceKnown = true;
    }
    std::size_t note = 0;
    for (std::size_t n = 0; n < batch.objects.size(); ++n) {
        while (note < batch.notes.size() && batch.notes[note].before == n)
            learnShape(writer, batch.notes[note++].shape);
        writeObject(writer, batch.objects[n]);
    }
}

void run(WriterThread& thread) {
    try {
        for (;;) {
            ObjectBatch batch;
            {
                std::unique_lock lock(thread.mutex);
                if (thread.queue.empty()) {
                    thread.changed.wait(lock, [&] {
                        return thread.stopped || thread.queue.size() >= kWakingBatches ||
                               thread.closed;
                    });
                }
                if (thread.stopped || thread.queue.empty()) return;
                batch = std::move(thread.queue.front());
                thread.queue.pop_front();
            }
            thread.changed.notify_all();
            writeBatch(*thread.writer, batch);
            batch.objects.clear();
            batch.notes.clear();
            batch.source = false;
            std::lock_guard lock(thread.mutex);
            thread.spare.push_back(std::move(batch));
        }
    } catch (...) {
        std::lock_guard lock(thread.mutex);
        thread.failure = std::current_exception();
        thread.failed = true;
        thread.stopped = true;
    }
    thread.changed.notify_all();
}

void hand(WriterThread& thread) {
    if (thread.failed) return;
#if defined(__x86_64__)
    _mm_sfence();  // the objects written past the caches, before the writer looks at them
#endif
    std::unique_lock lock(thread.mutex);
    thread.changed.wait(lock,
                        [&] { return thread.stopped || thread.queue.size() < kQueuedBatches; });
    thread.queue.push_back(std::move(thread.filling));
    const bool wake = thread.queue.size() >= kWakingBatches;
    if (!thread.spare.empty()) {
        thread.filling = std::move(thread.spare.back());
        thread.spare.pop_back();
    } else {
        thread.filling = ObjectBatch{};
        thread.filling.objects.slots = std::make_unique<ImageObject[]>(kBatchObjects);
    }
    lock.unlock();
    if (wake) thread.changed.notify_all();
}

void stop(WriterThread& thread) {
    if (!thread.thread.joinable()) return;
    {
        std::lock_guard lock(thread.mutex);
        thread.stopped = true;
    }
    thread.changed.notify_all();
    thread.thread.join();
}

// What the writer on the interpreter's thread is to know before an object of `shape`:
// the source's units and format before the first, each shape before its first use.
[[gnu::noinline]] void tellWriter(WriterThread& thread, const Interpreter& interpreter, int shape) {
    FlatWriter& writer = *thread.writer;
    if (!thread.sourceSent) {
        writer.sourceUnits = interpreter.facts.units;
        writer.sourceFormat = interpreter.facts.format;
        writer.sourceKnown = true;
        thread.sourceSent = true;
    }
    while (shape >= static_cast<int>(thread.shapesSent)) {
        learnShape(writer, writerShapeOf(interpreter.shapes, static_cast<int>(thread.shapesSent)));
        ++thread.shapesSent;
    }
}

}  // namespace

WriterThread::~WriterThread() {
    stop(*this);
}

void startWriterThread(WriterThread& thread, FlatWriter& writer, const Diagnostics& diagnostics) {
    thread.writer = &writer;
    thread.reports.fileName = diagnostics.fileName;
    thread.reports.lenient = diagnostics.lenient;
    thread.reports.out = &thread.reportText;
    writer.diagnostics = &thread.reports;
    if (!thread.ownThread) return;
    thread.filling.objects.slots = std::make_unique<ImageObject[]>(kBatchObjects);
    thread.thread = std::thread([&thread] { run(thread); });
}

void sendObjectSlowly(WriterThread& thread, const Interpreter& interpreter,
                      const ImageObject& object) {
    if (!thread.ownThread) {
        if (!thread.sourceSent || object.shape >= static_cast<int>(thread.shapesSent)) [[unlikely]]
            tellWriter(thread, interpreter, object.shape);
        writeObject(*thread.writer, object);
        return;
    }
    if (thread.failed) {
        stop(thread);
        std::rethrow_exception(thread.failure);
    }
    ObjectBatch& batch = thread.filling;
    if (!thread.sourceSent) {
        batch.source = true;
        batch.units = interpreter.facts.units;
        batch.format = interpreter.facts.format;
        thread.sourceSent = true;
    }
    while (object.shape >= static_cast<int>(thread.shapesSent)) {
        batch.notes.push_back(
            {batch.objects.size(),
             writerShapeOf(interpreter.shapes, static_cast<int>(thread.shapesSent))});
        ++thread.shapesSent;
    }
    batch.objects.next() = object;
    if (batch.objects.size() == kBatchObjects) hand(thread);
}

namespace {

// Hands the rest over and waits until the writer has written it, or stopped at a fault.
void drain(WriterThread& thread) {
    if (!thread.ownThread || !thread.thread.joinable()) return;
    if (!thread.filling.objects.empty()) hand(thread);
    {
        std::lock_guard lock(thread.mutex);
        thread.closed = true;
    }
    thread.changed.notify_all();
    thread.thread.join();
}

}  // namespace

void rethrowWritersFault(WriterThread& thread) {
    drain(thread);
    if (thread.failure) std::rethrow_exception(thread.failure);
}

void finishWriterThread(WriterThread& thread, Diagnostics& diagnostics) {
    drain(thread);
    thread.writer->diagnostics = &diagnostics;
    if (thread.failure) std::rethrow_exception(thread.failure);
    // The writer's warnings after the interpreter's, each kind counted as one would be.
    // They are the writing's own, so even a second reading of the file (--origin) gives
    // them.
    if (diagnostics.out != nullptr) *diagnostics.out << thread.reportText.str();
    for (const auto& [kind, repeats] : thread.reports.warned) {
        auto& merged = diagnostics.warned[kind];
        if (merged.count == 0) merged.first = repeats.first;
        merged.count += repeats.count;
    }
    diagnostics.warnings += thread.reports.warnings;
}
