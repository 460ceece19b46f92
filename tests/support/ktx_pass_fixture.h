// The ktx passes as the tests run them: in a board's folder of their own, on a screen
// that starts as the title box, with no keys.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/screen.h"
#include "screens/title_box.h"
#include "tests/support/key_pipe.h"
#include "tests/support/screen_checks.h"
#include "tests/support/temp_folder.h"
#include "translator/ktx_tables.h"

inline const Cell kTitleBoxInside{' ', 1, 7};

// `blocks` followed by blanks up to `length` bytes: the blanks after the last "*"
// are never handed out as a block, so only the file's length changes.
inline std::string padded(const std::string& blocks, std::size_t length) {
    return blocks + std::string(length - blocks.size(), ' ');
}

// `text` at (row, column) in black on cyan, as the panels show their fields.
inline void expectBlackOnCyan(const Screen& screen, int row, int column, const std::string& text) {
    const int length = static_cast<int>(text.size());
    EXPECT_EQ(bytesAt(screen, row, column, length), text) << row << "," << column;
    expectColours(screen, row, column, length, 0, 3);
}

class KtxPassFixture : public testing::Test {
  protected:
    KtxPassFixture() : before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder.path);
        startTestConsole(console, keys);
        drawTitleBox(console.screen, kKtxBanner);
        context.outputFileName = "board.pcb";
        context.coordinateDivisor = 10;
    }
    ~KtxPassFixture() override { std::filesystem::current_path(before); }

    const Screen& screen() const { return console.screen; }

    TempFolder folder;
    std::filesystem::path before;
    KeyPipe keys{""};  // the passes read no key
    Console console;
    KtxContext context{console};
};
