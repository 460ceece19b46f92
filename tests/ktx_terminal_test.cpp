// ktx run whole on a pseudo terminal, as the operator sees it: the terminal's cursor
// where a typed line goes on, echo that stays inside its field, and the characters of
// a UTF-8 terminal shown as their glyphs or refused with the tone.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tests/support/pty_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vt_screen.h"

namespace {

const std::string kEnter = "\r";

class KtxTerminalTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"ktx.inf", "top.gbr"}) {
            std::filesystem::copy_file(std::string(DEMO_FOLDER) + "/" + name, folder.file(name));
        }
        run = std::make_unique<PtyProgram>(PtyProgramSetup{KTX_PATH, folder.path, {}});
        ASSERT_TRUE(run->waitForText(3, 13, "Output PCB Filename")) << vtScreenText(run->vt);
    }

    // Types `keys` and reads the terminal until its cursor is shown at (row, column).
    testing::AssertionResult typeAndFindTheCursorAt(std::string_view keys, int row, int column) {
        run->type(keys);
        if (run->waitUntil([&] {
                return run->vt.cursorVisible && run->vt.row == row && run->vt.column == column;
            })) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << "the cursor is " << (run->vt.cursorVisible ? "shown" : "hidden") << " at "
               << run->vt.row << "," << run->vt.column << ", not shown at " << row << "," << column
               << vtScreenText(run->vt);
    }

    // The times the program showed the terminal's cursor so far.
    int cursorShows() const {
        int count = 0;
        for (std::size_t at = run->output.find("\x1b[?25h"); at != std::string::npos;
             at = run->output.find("\x1b[?25h", at + 1))
            ++count;
        return count;
    }

    TempFolder folder;
    std::unique_ptr<PtyProgram> run;
};

TEST_F(KtxTerminalTest, TheCursorStandsWhereTypingGoesAndOnlyThere) {
    ASSERT_TRUE(typeAndFindTheCursorAt("", 5, 15));
    ASSERT_TRUE(typeAndFindTheCursorAt("board", 5, 20));
    ASSERT_TRUE(typeAndFindTheCursorAt(".pcb" + kEnter, 10, 15));
    ASSERT_TRUE(typeAndFindTheCursorAt("top.gbx\b", 10, 21));
    ASSERT_TRUE(typeAndFindTheCursorAt("r" + kEnter, 11, 15));
    // A long name scrolls inside its field: the cursor stops at the field's last cell,
    // and the window's edge at column 41 stays.
    ASSERT_TRUE(typeAndFindTheCursorAt(std::string(40, 'm'), 11, 40));
    EXPECT_TRUE(run->shows(11, 15, std::string(25, 'm') + " │"));
    ASSERT_TRUE(typeAndFindTheCursorAt(std::string(40, '\b'), 11, 15));
    EXPECT_TRUE(run->shows(11, 15, std::string(26, ' ') + "│"));
    ASSERT_TRUE(typeAndFindTheCursorAt(std::string(7, '\r'), 7, 52));
    ASSERT_TRUE(typeAndFindTheCursorAt("10", 7, 54));
    // Shown once, when the first line began; moved since, never hidden and shown again.
    EXPECT_EQ(cursorShows(), 1);

    // The shape table: hidden until a value is typed, then in the barred row.
    run->type(kEnter);
    ASSERT_TRUE(run->waitUntil([&] { return run->shows(3, 13, "Assigement D_code"); }));
    ASSERT_TRUE(run->waitUntil([&] { return !run->vt.cursorVisible; })) << "still shown";
    ASSERT_TRUE(typeAndFindTheCursorAt(kEnter, 6, 18));
    ASSERT_TRUE(typeAndFindTheCursorAt("12" + kEnter, 6, 27));
    // The shape's field ends at the list's frame: the value scrolls inside it.
    ASSERT_TRUE(typeAndFindTheCursorAt("12" + kEnter + "123456", 6, 40));
    EXPECT_TRUE(run->waitForText(6, 35, " 3456 │")) << vtScreenText(run->vt);
    EXPECT_EQ(run->vt.column, 40);
    run->type(kEnter);
    ASSERT_TRUE(run->waitUntil([&] { return !run->vt.cursorVisible; })) << "still shown";

    run->type("g");
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(folder.exists("board.pcb"));
    // On the shell's screen: the one layer typed, found as "top.gbr" after its
    // Backspace; the name erased from the second field left no layer.
    const std::size_t left = run->output.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    const std::string said = run->output.substr(left);
    EXPECT_NE(said.find("ktx: wrote board.pcb: "), std::string::npos) << said;
    EXPECT_NE(said.find(" from 1 layer file\r\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("not found"), std::string::npos) << said;
}

TEST_F(KtxTerminalTest, ACharacterShowsItsGlyphOrIsRefusedWithTheTone) {
    // "b", e acute, a light shade, the euro sign (no glyph in code page 437), ".pcb".
    run->type("b\xC3\xA9\xE2\x96\x91\xE2\x82\xAC.pcb");
    ASSERT_TRUE(run->waitForText(5, 15, "bé░.pcb ")) << vtScreenText(run->vt);
    EXPECT_EQ(run->vt.bells, 1);
    // One Backspace takes a whole character back.
    run->type("\b\b\b\b\b" + kEnter);
    ASSERT_TRUE(run->waitUntil([&] { return run->vt.row == 10; })) << vtScreenText(run->vt);
    EXPECT_TRUE(run->shows(5, 15, "bé  ")) << vtScreenText(run->vt);

    run->type(std::string(8, '\r') + "1" + kEnter + "g");
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The name as typed, in the bytes the terminal sent.
    EXPECT_TRUE(folder.exists("b\xC3\xA9")) << "no PCB file named as typed";
}

}  // namespace
