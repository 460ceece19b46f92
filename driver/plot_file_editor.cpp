#include "driver/plot_file_editor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "driver/date_format.h"
#include "formats/dcode_file.h"
#include "platform/number_text.h"
#include "screens/title_box.h"
#include "screens/window_frame.h"

namespace {

// The file list: entry n sits on row 4 + n; its bar runs over columns 4 to 38.
constexpr int kEntryRowBase = 4;
constexpr int kBarColumn = 4;
constexpr int kBarCells = 35;
constexpr int kEntryColumn = 5;

// Name entry: a field of 30 cells whose last cell only ever holds the cursor mark,
// so a name has at most 29 characters.
constexpr int kNameColumn = 9;
constexpr int kNameCells = 30;
constexpr int kNameEndColumn = kNameColumn + kNameCells - 1;
constexpr int kNotFoundColumn = 15;

// Option k of the shown entry stands at (6 + k, 59).
constexpr int kOptionRowBase = 6;
constexpr int kOptionColumn = 59;

// The "Verify" question box: (20, 43) to (22, 77), its shadow one cell further.
constexpr int kVerifyTop = 20;
constexpr int kVerifyLeft = 43;
constexpr int kVerifyWidth = 35;
constexpr int kVerifyBottom = 22;

enum class OptionForm {
    kList,    // all eight at once, in the panel's colours
    kOption,  // the one being changed, whose highlight must cover a longer text
};

enum class VerifyAnswer { kPlot, kEndProgram, kBackToList };

// A name longer than the row's name cells, from a board job in another folder, shows
// its end, the file's own name, after "..": it never runs over the panel's edge.
std::string shownName(const std::string& name) {
    if (name.size() <= static_cast<std::size_t>(kNameCells)) return name;
    return ".." + name.substr(name.size() - (kNameCells - 2));
}

std::string entryText(const PlotFileTable& table, int entry) {
    std::string text = entry < 10 ? " " : "";
    return text + std::to_string(entry) + ": " + shownName(table[entry].gerberPath);
}

// Blanks the entry's bar cells in the current colours and writes the entry on them.
void drawEntryRow(Screen& screen, const PlotFileTable& table, int entry) {
    writeAt(screen, kEntryRowBase + entry, kBarColumn, std::string(kBarCells, ' '));
    moveCursor(screen, kEntryRowBase + entry, kEntryColumn);
    writeBytes(screen, entryText(table, entry));
}

std::string yesNo(float value, bool zeroMeansYes) {
    return (value == 0) == zeroMeansYes ? " Yes    " : " No     ";
}

void showOption(Screen& screen, const PlotFileEntry& entry, int number, OptionForm form) {
    const int row = kOptionRowBase + number;
    const float value = entry.options[number];
    switch (number) {
        case kMirror:
            writeAt(screen, row, kOptionColumn, yesNo(value, false));
            break;
        case kHoleInPad:
        case kWaitAtPlotter:
            writeAt(screen, row, kOptionColumn, yesNo(value, true));
            break;
        case kQuality:
            writeAt(screen, row, kOptionColumn, value == 0 ? " Final  " : " Normal ");
            break;
        case kXOffsetInch:
        case kYOffsetInch:
            writeAt(screen, row, kOptionColumn, std::string(8, ' '));
            writeAt(screen, row, kOptionColumn, screenNumber(value));
            break;
        case kDcodeFileNumber:
            writeAt(screen, row, kOptionColumn, " " + dcodeFileName(value) + " ");
            break;
        case kCoordinateDivisor:
            if (form == OptionForm::kList) {
                writeAt(screen, row, kOptionColumn, " " + dateFormatPicture(value) + "    ");
            } else {
                writeAt(screen, row, kOptionColumn, std::string(10, ' '));
                writeAt(screen, row, kOptionColumn, " " + dateFormatPicture(value) + " ");
            }
            break;
        default:
            break;
    }
}

void drawEditorScreen(Screen& screen, const KpxContext& context) {
    drawTitleBox(screen, kKpxBanner);
    setColours(screen, 15, 12);
    moveCursor(screen, 2, 48);
    writeBytes(screen, " *** " + context.settings.siteTitle + " *** ");

    setColours(screen, 1, 3);
    drawWindow(screen, 2, 3, 37, 21, std::string(35, ' '));
    drawShadow(screen, 2, 3, 37, 21);
    setColours(screen, 15, 3);
    writeAt(screen, 3, 13, "Load Ploting Files");
    setColours(screen, 0, 3);
    for (int entry = 1; entry <= kPlotFiles; ++entry) {
        moveCursor(screen, kEntryRowBase + entry, kEntryColumn);
        writeBytes(screen, entryText(context.plotFiles, entry));
    }

    setColours(screen, 1, 3);
    drawWindow(screen, 4, 44, 29, 15, std::string(27, ' '));
    setColours(screen, 15, 3);
    writeAt(screen, 5, 51, "This File Option");
    setColours(screen, 0, 3);
    constexpr std::string_view kLabels[] = {
        "Mirror      :",
        "X Offset    :        inch",
        "Y Offset    :        inch",
        "Hole in Pad :",
        "Quality     :",
        "Wait        :",
        "D_code File :",
        "Date Format :",
    };
    for (int number = 1; number <= kOptions; ++number) {
        writeAt(screen, kOptionRowBase + number, 46, kLabels[number - 1]);
    }
    drawShadow(screen, 4, 44, 29, 15);
}

// Types the name of `entry` into its row and keeps it only if the file can be read;
// otherwise the operator sees "File not Found" until a key and the entry is emptied.
void enterName(KpxContext& context, int entry) {
    Screen& screen = context.console.screen;
    const int row = kEntryRowBase + entry;
    setColours(screen, 12, 0);
    writeAt(screen, row, kNameColumn, std::string(kNameCells, ' '));
    int column = kNameColumn;
    std::string typed;
    for (;;) {
        writeAt(screen, row, column, "_");
        const Key key = waitKey(context.console);
        if (key == kEnterKey) break;
        if (key == kLeftKey || key == kBackspaceKey) {
            // The mark, drawn again, covers the last character and so drops it.
            writeAt(screen, row, column, " ");
            if (column > kNameColumn) {
                --column;
                typed.pop_back();
            }
        } else if (!key.empty() && key[0] >= 32 && key[0] <= 126 && column < kNameEndColumn) {
            moveCursor(screen, row, column);
            writeBytes(screen, key.substr(0, 1));
            typed += key[0];
            ++column;
        }
    }

    PlotFileEntry& file = context.plotFiles[entry];
    file.gerberPath = typed;
    if (canOpenForReading(file.gerberPath)) return;
    writeAt(screen, row, kNameColumn, std::string(kNameCells, ' '));
    writeAt(screen, row, kNotFoundColumn, "File not Found");
    waitKey(context.console);
    file.gerberPath.clear();
}

void toggle(float& value) {
    value = value == 0 ? 1 : 0;
}

void changeOption(PlotFileEntry& entry, int number, const Key& key) {
    float& value = entry.options[number];
    const bool plus = key == "+";
    const bool minus = key == "-";
    switch (number) {
        case kMirror:
        case kHoleInPad:
        case kQuality:
        case kWaitAtPlotter:
            if (key == kEnterKey) toggle(value);
            break;
        case kXOffsetInch:
        case kYOffsetInch:
            if (plus) value += 0.5f;
            if (minus) value -= 0.5f;
            break;
        case kDcodeFileNumber:
            if (plus) {
                value += 1;
                if (value == 17) value = 1;
            }
            if (minus) {
                value -= 1;
                if (value == 0) value = 16;
            }
            break;
        case kCoordinateDivisor:
            // The Gerber formats in use put 0 to 3 digits after the point.
            if (plus) {
                value *= 10;
                if (value == 10000) value = 1;
            }
            if (minus) {
                value /= 10;
                if (value < 1) value = 1000;
            }
            break;
        default:
            break;
    }
}

// Changes the options of `entry` until Escape or the left arrow.
void editOptions(KpxContext& context, int entry) {
    Screen& screen = context.console.screen;
    PlotFileEntry& file = context.plotFiles[entry];
    int shownOption = 1;
    int optionCursor = 1;
    for (;;) {
        setColours(screen, 0, 3);
        showOption(screen, file, shownOption, OptionForm::kOption);
        shownOption = optionCursor;
        setColours(screen, 12, 0);
        showOption(screen, file, shownOption, OptionForm::kOption);

        const Key key = waitKey(context.console);
        if (key == kEscapeKey || key == kLeftKey) return;
        if (key == kUpKey) {
            optionCursor = optionCursor == 1 ? kOptions : optionCursor - 1;
        } else if (key == kDownKey) {
            optionCursor = optionCursor == kOptions ? 1 : optionCursor + 1;
        } else {
            changeOption(file, shownOption, key);
        }
    }
}

VerifyAnswer askVerify(KpxContext& context) {
    Screen& screen = context.console.screen;
    setColours(screen, 15, 12);
    drawDoubleBox(screen, kVerifyTop, kVerifyLeft, kVerifyWidth, kVerifyBottom, "Verify");
    setColours(screen, 14, 12);
    writeAt(screen, kVerifyTop + 1, kVerifyLeft + 1, " Start to Plot These File ?(Y/N)");
    drawShadow(screen, kVerifyTop, kVerifyLeft, kVerifyWidth, kVerifyBottom);

    const Key answer = waitKey(context.console);
    if (answer == "Y" || answer == "y") return VerifyAnswer::kPlot;
    if (answer == "N" || answer == "n") {
        setColours(screen, 15, 0);
        clearScreen(screen);
        return VerifyAnswer::kEndProgram;
    }
    // Back to the list: the dialog goes under the title box's own colours.
    setColours(screen, 1, 15);
    clearWindowArea(screen, kVerifyTop, kVerifyLeft, kVerifyWidth, kVerifyBottom);
    return VerifyAnswer::kBackToList;
}

}  // namespace

bool canOpenForReading(const std::string& name) {
    if (name.empty()) return false;
    // Look before opening, so that a device name never opens the device (a serial
    // port would drop its control lines at the close).
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Without waiting: should the name have become a FIFO meanwhile, the open returns.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

EditorResult editPlotFiles(KpxContext& context) {
    context.console.step = "editing the plot files";
    Screen& screen = context.console.screen;
    drawEditorScreen(screen, context);
    int shownFile = 1;
    int listCursor = 1;
    for (;;) {
        setColours(screen, 0, 3);
        drawEntryRow(screen, context.plotFiles, shownFile);
        shownFile = listCursor;
        setColours(screen, 12, 0);
        drawEntryRow(screen, context.plotFiles, shownFile);
        setColours(screen, 0, 3);
        for (int number = 1; number <= kOptions; ++number) {
            showOption(screen, context.plotFiles[shownFile], number, OptionForm::kList);
        }

        const Key key = waitKey(context.console);
        if (key == kEnterKey) {
            enterName(context, shownFile);
        } else if (key == kEscapeKey) {
            switch (askVerify(context)) {
                case VerifyAnswer::kPlot:
                    return EditorResult::kPlot;
                case VerifyAnswer::kEndProgram:
                    return EditorResult::kEndProgram;
                case VerifyAnswer::kBackToList:
                    break;
            }
        } else if (key == kRightKey) {
            editOptions(context, shownFile);
        } else if (key == kUpKey) {
            listCursor = listCursor == 1 ? kPlotFiles : listCursor - 1;
        } else if (key == kDownKey) {
            listCursor = listCursor == kPlotFiles ? 1 : listCursor + 1;
        }
    }
}
