#include "importer/writing/writer_thread.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "importer/reading/command_reader.h"
#include "platform/record_file.h"

namespace {

struct Written {
    std::string text;  // the flat file, then the reports
    std::string error;
};

// Converts `gerber` as kxd does, the writer on the interpreter's thread or on its own.
Written written(const std::string& gerber, bool ownThread) {
    Diagnostics diagnostics;
    diagnostics.fileName = "t.gbr";
    std::ostringstream reports;
    diagnostics.out = &reports;
    Interpreter interpreter(diagnostics);
    FlatWriter writer;
    writer.diagnostics = &diagnostics;
    writer.shapes = &interpreter.shapes;
    writer.facts = &interpreter.facts;
    writer.sourceName = "t.gbr";
    Written result;
    try {
        WriterThread thread;
        thread.ownThread = ownThread;
        startWriterThread(thread, writer, diagnostics);
        struct Hand {
            WriterThread& thread;
            const Interpreter& interpreter;
        } hand{thread, interpreter};
        interpreter.sink.take = [](void* context, const ImageObject& object) {
            const Hand& h = *static_cast<Hand*>(context);
            sendObject(h.thread, h.interpreter, object);
        };
        interpreter.sink.context = &hand;
        CommandReader reader;
        openCommands(reader, recordFileFrom(gerber, "t.gbr"));
        try {
            interpretFile(interpreter, reader);
        } catch (...) {
            rethrowWritersFault(thread);
            throw;
        }
        finishWriterThread(thread, diagnostics);
        finishFlatFile(writer);
    } catch (const ImportError& error) {
        result.error = error.what();
    }
    result.text = writer.text + reports.str();
    return result;
}

// Many batches' worth of tracks, arcs and flashes with five apertures, a macro among
// them, and clear objects: the same file and the same reports either way.
TEST(WriterThreadTest, OwnThreadWritesWhatTheInterpretersThreadWrites) {
    std::string gerber =
        "%FSLAX24Y24*%%MOIN*%%AMBOX*21,1,0.02,0.01,0,0,30*%%ADD10C,0.01*%%ADD11R,0.02X0.01*%"
        "%ADD12O,0.02X0.03*%%ADD13BOX*%%ADD14C,0.005*%G75*";
    for (int n = 0; n < 3000; ++n) {
        const int x = (n * 37) % 20000;
        const int y = (n * 91) % 20000;
        gerber += "D" + std::to_string(10 + n % 5) + "*X" + std::to_string(x) + "Y" +
                  std::to_string(y) + "D02*X" + std::to_string(x + 100) + "Y" + std::to_string(y) +
                  "D01*G03X" + std::to_string(x + 200) + "Y" + std::to_string(y + 100) +
                  "I0J100D01*G01*X" + std::to_string(x) + "Y" + std::to_string(y + 300) + "D03*";
        if (n % 700 == 0) gerber += "%LPC*%X0Y0D03*%LPD*%";
    }
    gerber += "M02*";
    const Written inline_ = written(gerber, false);
    const Written threaded = written(gerber, true);
    EXPECT_EQ(inline_.error, "");
    EXPECT_EQ(threaded.error, "");
    EXPECT_EQ(inline_.text, threaded.text);
    EXPECT_NE(inline_.text.find("G03X"), std::string::npos);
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
        const Written inline_ = written(gerber, false);
        const Written threaded = written(gerber, true);
        EXPECT_NE(inline_.error.find("does not fit the flat file"), std::string::npos);
        EXPECT_EQ(inline_.error, threaded.error);
    }
}

}  // namespace
