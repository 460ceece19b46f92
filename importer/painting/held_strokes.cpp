/*
 * An object goes from hold() into its pen's vector, and spill() moves a full vector to the pen's
 * file as raw bytes. The file thus keeps a pen's oldest objects and the vector its newest, so
 * handOn() spills the rest before it rewinds and drains the file through readBack().
 */
#include "importer/painting/held_strokes.h"

#include <cerrno>
#include <type_traits>

#include "platform/error_report.h"

static_assert(std::is_trivially_copyable_v<ImageObject>, "held objects are kept as bytes");

namespace {

constexpr const char* kStep = "holding the painting's strokes for the end of the file";

}  // namespace

void HeldStrokes::hold(std::size_t pen, const ImageObject& object) {
    if (pens_.size() <= pen) pens_.resize(pen + 1);
    Pen& held = pens_[pen];
    // The 4096 waiting objects go out only when one more arrives, so a pen of exactly 4096 needs
    // no file.
    if (held.waiting.size() >= kInMemory) spill(held);
    held.waiting.push_back(object);
    ++count_;
}

void HeldStrokes::spill(Pen& pen) {
    if (pen.waiting.empty()) return;
    if (!pen.spill) {
        pen.spill.reset(std::tmpfile());
        if (!pen.spill)
            throw systemError(ErrorCode::kCannotWrite, "a temporary file", errno, kStep);
    }
    if (std::fwrite(pen.waiting.data(), sizeof(ImageObject), pen.waiting.size(),
                    pen.spill.get()) != pen.waiting.size()) {
        throw systemError(ErrorCode::kCannotWrite, "a temporary file", errno, kStep);
    }
    pen.waiting.clear();
}

bool HeldStrokes::readBack(Pen& pen, std::vector<ImageObject>& into) {
    into.resize(kInMemory);
    const std::size_t read =
        std::fread(into.data(), sizeof(ImageObject), kInMemory, pen.spill.get());
    if (read < kInMemory && std::ferror(pen.spill.get()))
        throw systemError(ErrorCode::kCannotRead, "a temporary file", errno, kStep);
    into.resize(read);
    return read > 0;
}
