// A kpx context for tests of the plot generation: keys from a pipe, the screen in
// its model only, and a plotter link with no device that keeps every byte sent and
// answers from a given text.
#pragma once

#include <memory>
#include <string>

#include "plot/kpx_context.h"
#include "tests/support/key_pipe.h"

struct PlotFixture {
    explicit PlotFixture(const std::string& keys = "", bool keyboardStaysOpen = false)
        : keyPipe(keys, keyboardStaysOpen), context(console) {
        startTestConsole(console, keyPipe);
        context.currentFile = 1;
        context.settings.scaleSpanX = 16000;
        context.settings.scaleSpanY = 11000;
    }

    // Sets option `number` of the plot file being plotted.
    void setOption(int number, float value) { context.plotFiles[1].options[number] = value; }

    // What was sent since the last call.
    std::string takeSent() {
        std::string sent;
        sent.swap(context.link.sent);
        return sent;
    }

    KeyPipe keyPipe;
    Console console;
    KpxContext context;
};
