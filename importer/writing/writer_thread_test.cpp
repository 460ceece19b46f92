#include "importer/writing/writer_thread.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "gerber/porting.h"
#include "tests/support/conversion_fixture.h"

namespace {

// The flat file, then the reports, of a conversion as kxd makes it, the writer on the
// interpreter's thread or on its own.
Converted written(const std::string& gerber, bool ownThread) {
    ConversionSettings settings;
    settings.writerThread = ownThread;
    return convertText(gerber, settings);
}

std::string textOf(const Converted& converted) {
    return converted.header + converted.flat + converted.list + converted.warnings;
}

// Many batches' worth of tracks, arcs and flashes with five apertures, a macro among
// them, and clear objects: the same file and the same reports either way. The tracks and
// arcs are drawn with the round apertures, which the painting leaves as they are; the
// flashes use all five.
TEST(WriterThreadTest, OwnThreadWritesWhatTheInterpretersThreadWrites) {
    std::string gerber =
        "%FSLAX24Y24*%%MOIN*%%AMBOX*21,1,0.02,0.01,0,0,30*%%ADD10C,0.01*%%ADD11R,0.02X0.01*%"
        "%ADD12O,0.02X0.03*%%ADD13BOX*%%ADD14C,0.005*%G75*";
    for (int n = 0; n < 3000; ++n) {
        const int x = (n * 37) % 20000;
        const int y = (n * 91) % 20000;
        gerber += (n % 2 == 0 ? "D10*X" : "D14*X") + std::to_string(x) + "Y" + std::to_string(y) +
                  "D02*X" + std::to_string(x + 100) + "Y" + std::to_string(y) + "D01*G03X" +
                  std::to_string(x + 200) + "Y" + std::to_string(y + 100) + "I0J100D01*G01*D" +
                  std::to_string(10 + n % 5) + "*X" + std::to_string(x) + "Y" +
                  std::to_string(y + 300) + "D03*";
        if (n % 700 == 0) gerber += "%LPC*%X0Y0D03*%LPD*%";
    }
    gerber += "M02*";
    const Converted inline_ = written(gerber, false);
    const Converted threaded = written(gerber, true);
    EXPECT_EQ(inline_.error, "");
    EXPECT_EQ(threaded.error, "");
    EXPECT_EQ(textOf(inline_), textOf(threaded));
    EXPECT_NE(inline_.flat.find("G03X"), std::string::npos);
}

// A fault the writer stops at ends the conversion with the same report either way: after
// many batches, and before a fault of the interpreter later in the file, which the
// interpreter meets first when the writer has a thread of its own.
TEST(WriterThreadTest, TheWritersFaultEndsTheConversionEitherWay) {
    const auto pads = [](int count) {
        std::string text;
        for (int n = 0; n < count; ++n)
            text += "X" + std::to_string(n) + "Y0D03*";
        return text;
    };
    const std::string head = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*";
    const std::string outside = "X-100000Y0D03*";
    for (const std::string& gerber : {head + pads(10000) + outside + "X1Y1D03*M02*",
                                      head + outside + pads(100) + "%ADD11Q,1*%M02*"}) {
        const Converted inline_ = written(gerber, false);
        const Converted threaded = written(gerber, true);
        EXPECT_NE(inline_.error.find("does not fit the flat file"), std::string::npos);
        EXPECT_EQ(inline_.error, threaded.error);
    }
}

// An object written into a batch past the caches (where the processor can) is the object
// the plain copy gives, its portable twin: every field, a negative shape, a clear arc
// and places and coordinates that need every bit of their words.
TEST(WriterThreadTest, AnObjectStreamedIntoABatchIsTheObjectCopied) {
    struct Case {
        ObjectKind kind;
        bool dark, clockwise;
        int shape;
        double x;
        long line;
    };
    const Case cases[] = {
        {ObjectKind::kFlash, true, false, 0, 0, 1},
        {ObjectKind::kArc, false, true, 123456789, -0.125, std::numeric_limits<long>::max()},
        {ObjectKind::kRegionEnd, true, true, -1, 1e300, 7},
        {ObjectKind::kContourArc, false, false, std::numeric_limits<int>::max(), -3e-300, 1L << 40},
    };
    for (const Case& c : cases) {
        ImageObject object;
        object.kind = c.kind;
        object.dark = c.dark;
        object.clockwise = c.clockwise;
        object.shape = c.shape;
        object.from = {c.x, -c.x};
        object.to = {2 * c.x, c.x + 1};
        object.centre = {-2 * c.x, 3.5};
        object.sweep = c.x / 3;
        object.place = {c.line, c.line / 2 + 3};
        ImageObject streamed;
        ImageObject copied;
        streamObject(streamed, object);
        porting::fenceStoresPastCaches();
        copyObject(copied, object);
        for (const ImageObject* made : {&streamed, &copied}) {
            EXPECT_EQ(made->kind, object.kind);
            EXPECT_EQ(made->dark, object.dark);
            EXPECT_EQ(made->clockwise, object.clockwise);
            EXPECT_EQ(made->shape, object.shape);
            EXPECT_EQ(made->from.x, object.from.x);
            EXPECT_EQ(made->from.y, object.from.y);
            EXPECT_EQ(made->to.x, object.to.x);
            EXPECT_EQ(made->to.y, object.to.y);
            EXPECT_EQ(made->centre.x, object.centre.x);
            EXPECT_EQ(made->centre.y, object.centre.y);
            EXPECT_EQ(made->sweep, object.sweep);
            EXPECT_EQ(made->place.line, object.place.line);
            EXPECT_EQ(made->place.column, object.place.column);
        }
    }
}

}  // namespace
