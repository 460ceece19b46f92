#include "importer/writing/writer_thread.h"

#include <utility>

namespace {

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

}  // namespace

void WriterThread::run() {
    try {
        for (;;) {
            ObjectBatch batch;
            {
                std::unique_lock lock(mutex_);
                if (queue_.empty()) {
                    changed_.wait(lock, [&] {
                        return stopped_ || queue_.size() >= kWakingBatches || closed_;
                    });
                }
                if (stopped_ || queue_.empty()) return;
                batch = std::move(queue_.front());
                queue_.pop_front();
            }
            changed_.notify_all();
            writeBatch(writer_, batch);
            batch.objects.clear();
            batch.notes.clear();
            batch.source = false;
            std::lock_guard lock(mutex_);
            spare_.push_back(std::move(batch));
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        failed_ = true;
        stopped_ = true;
    }
    changed_.notify_all();
}

void WriterThread::hand() {
    if (failed_) return;
    // The objects written past the caches, before the writer looks at them.
    porting::fenceStoresPastCaches();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || queue_.size() < kQueuedBatches; });
    queue_.push_back(std::move(filling_));
    const bool wake = queue_.size() >= kWakingBatches;
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    } else {
        filling_ = ObjectBatch{};
        filling_.objects.slots = std::make_unique<ImageObject[]>(kBatchObjects);
    }
    lock.unlock();
    if (wake) changed_.notify_all();
}

void WriterThread::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// The source's units and format before the first object, each shape before its first use.
[[gnu::noinline]] void WriterThread::tellWriter(int shape) {
    if (!sourceSent_) {
        writer_.sourceUnits = record_.facts.units;
        writer_.sourceFormat = record_.facts.format;
        writer_.sourceKnown = true;
        sourceSent_ = true;
    }
    while (shape >= static_cast<int>(shapesSent_)) {
        learnShape(writer_, writerShapeOf(record_.shapes, static_cast<int>(shapesSent_)));
        ++shapesSent_;
    }
}

WriterThread::WriterThread(FlatWriter& writer, const ImageRecord& record,
                           const Diagnostics& diagnostics, bool ownThread)
    : ownThread_(ownThread), writer_(writer), record_(record) {
    // Shapes the writer learned before (a drill file's, numbered by size) are not told again.
    shapesSent_ = writer.known.size();
    reports_.fileName = diagnostics.fileName;
    reports_.lenient = diagnostics.lenient;
    reports_.out = &reportText_;
    writer.diagnostics = &reports_;
    if (!ownThread_) return;
    filling_.objects.slots = std::make_unique<ImageObject[]>(kBatchObjects);
    thread_ = std::thread([this] { run(); });
}

WriterThread::~WriterThread() {
    stop();
}

void WriterThread::takeSlowly(const ImageObject& object) {
    if (!ownThread_) {
        if (!sourceSent_ || object.shape >= static_cast<int>(shapesSent_)) [[unlikely]]
            tellWriter(object.shape);
        writeObject(writer_, object);
        return;
    }
    if (failed_) {
        stop();
        std::rethrow_exception(failure_);
    }
    ObjectBatch& batch = filling_;
    if (!sourceSent_) {
        batch.source = true;
        batch.units = record_.facts.units;
        batch.format = record_.facts.format;
        sourceSent_ = true;
    }
    while (object.shape >= static_cast<int>(shapesSent_)) {
        batch.notes.push_back(
            {batch.objects.size(), writerShapeOf(record_.shapes, static_cast<int>(shapesSent_))});
        ++shapesSent_;
    }
    batch.objects.next() = object;
    if (batch.objects.size() == kBatchObjects) hand();
}

void WriterThread::drain() {
    if (!ownThread_ || !thread_.joinable()) return;
    if (!filling_.objects.empty()) hand();
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void WriterThread::rethrowWritersFault() {
    drain();
    if (failure_) std::rethrow_exception(failure_);
}

void WriterThread::finish(Diagnostics& diagnostics) {
    drain();
    writer_.diagnostics = &diagnostics;
    if (failure_) std::rethrow_exception(failure_);
    // The writer's warnings after the interpreter's, each kind counted as one would be.
    // They are the writing's own, so even a second reading of the file (--origin) gives
    // them.
    if (diagnostics.out != nullptr) *diagnostics.out << reportText_.str();
    for (const auto& [kind, repeats] : reports_.warned) {
        auto& merged = diagnostics.warned[kind];
        if (merged.count == 0) merged.first = repeats.first;
        merged.count += repeats.count;
    }
    diagnostics.warnings += reports_.warnings;
}
