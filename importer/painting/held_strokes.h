// The painting's strokes, held back until the end of the file and then handed on pen
// after pen, so that the plotter turns its wheel once to each paint aperture rather than
// at every painted object. Every object the painting hands on is dark, so the order does
// not change the film. A pen's strokes wait in memory by the few thousand and beyond that
// in a temporary file of its own, so that a board of any size takes the same memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "importer/image/image_object.h"

class HeldStrokes {
  public:
    // Holds `object` for pen `pen`. Throws FatalError when the temporary file cannot be
    // made or written.
    void hold(std::size_t pen, const ImageObject& object);

    // Hands every held object to `next`, pen 0's first, each pen's in the order held, and
    // holds nothing afterwards. Throws FatalError when a temporary file cannot be read.
    template <class Next>
    void handOn(Next& next);

    long held() const { return count_; }

    static constexpr std::size_t kInMemory = 4096;  // objects of a pen, about 330 kB

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    struct Pen {
        std::unique_ptr<std::FILE, Closer> spill;  // null until the memory is full
        std::vector<ImageObject> waiting;
    };
    // Writes the pen's waiting objects to its temporary file.
    void spill(Pen& pen);
    // Reads the next objects of the pen's file into `into`; false at its end.
    bool readBack(Pen& pen, std::vector<ImageObject>& into);

    std::vector<Pen> pens_;
    long count_ = 0;
};

template <class Next>
void HeldStrokes::handOn(Next& next) {
    std::vector<ImageObject> chunk;
    for (Pen& pen : pens_) {
        if (pen.spill) {
            spill(pen);
            std::rewind(pen.spill.get());
            while (readBack(pen, chunk)) {
                for (const ImageObject& object : chunk)
                    next.take(object);
            }
            pen.spill.reset();
        }
        for (const ImageObject& object : pen.waiting)
            next.take(object);
        pen.waiting.clear();
    }
    pens_.clear();
    count_ = 0;
}
