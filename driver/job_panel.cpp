#include "driver/job_panel.h"

#include <cmath>
#include <string>
#include <string_view>

#include "driver/date_format.h"
#include "formats/dcode_file.h"
#include "platform/number_text.h"
#include "plot/plot_pass.h"
#include "screens/title_box.h"
#include "screens/window_frame.h"

namespace {

constexpr int kPanelColumn = 40;
constexpr int kNumberColumn = 59;  // a number's sign position, so its digits line up
constexpr int kTextColumn = 60;
constexpr std::size_t kPathCells = 18;
constexpr int kWarningRow = 17;  // under the panel's frame, above the exit question
constexpr std::size_t kPanelCells = 39;

// The first text goes to screen row 2 and each later one a row further down. showJobPanel names
// its rows by number, so moving a line here means changing the row there as well.
constexpr std::string_view kPanelRows[] = {
    "╔═════════════════════════════════════╗", "║  File No.      :                    ║",
    "║  Gerber File   :                    ║", "║  Plot Type     :  Gerber Photo Plot ║",
    "║  Device        :                    ║", "║  Plot Size     :               mils ║",
    "║  Mirror        :                    ║", "║  X Offset      :               inch ║",
    "║  Y Offset      :               inch ║", "║  Hole in Pad   :                    ║",
    "║  Quality       :                    ║", "║  Wait          :                    ║",
    "║  D_code File   :                    ║", "║  Date Format   :                    ║",
    "╚═════════════════════════════════════╝",
};

void showNumber(Screen& screen, int row, float value) {
    moveCursor(screen, row, kNumberColumn);
    writeBytes(screen, screenNumber(value));
}

// The tail of the path, so the file's own name stays in view when the folders are long.
std::string pathTail(const std::string& path) {
    return path.size() > kPathCells ? path.substr(path.size() - kPathCells) : path;
}

// A span in whole mils, as the operator reads it off the plotter's window.
std::string wholeMils(float span) {
    if (!std::isfinite(span) || std::fabs(span) >= 1e15f) return numberText(span);
    return std::to_string(std::llround(span));
}

// The row under the panel, in white on red, as wide as the panel.
void showWindowWarning(Screen& screen, const Settings& settings) {
    std::string text = " Larger than window " + wholeMils(settings.scaleSpanX) + " x " +
                       wholeMils(settings.scaleSpanY) + " mils";
    text.resize(kPanelCells, ' ');
    setColours(screen, 15, 4);
    writeAt(screen, kWarningRow, kPanelColumn, text);
    setColours(screen, 4, 7);
}

}  // namespace

bool plotLargerThanWindow(const Settings& settings, const PlotFileEntry& entry,
                          const PrescanStats& stats) {
    const double farX = static_cast<double>(stats.maxX) + 1000.0 * entry.options[kXOffsetInch];
    const double farY = static_cast<double>(stats.maxY) + 1000.0 * entry.options[kYOffsetInch];
    return farX > settings.scaleSpanX || farY > settings.scaleSpanY;
}

void showJobPanel(KpxContext& context) {
    Screen& screen = context.console.screen;
    const PlotFileEntry& entry = currentEntry(context);
    const auto optionValue = [&](int number) { return entry.options[number]; };

    drawTitleBox(screen, kKpxBanner);
    setColours(screen, 4, 7);
    int row = 2;
    for (std::string_view text : kPanelRows)
        writeAt(screen, row++, kPanelColumn, text);

    showNumber(screen, 3, static_cast<float>(context.currentFile));
    moveCursor(screen, 4, kTextColumn);
    writeBytes(screen, pathTail(entry.gerberPath));
    writeAt(screen, 6, kTextColumn,
            context.settings.serialPort == 1 ? "Serial Port 1" : "Serial Port 2");
    moveCursor(screen, 7, kNumberColumn);
    writeBytes(screen, screenNumber(context.prescanStats.maxX) + "x" +
                           screenNumber(context.prescanStats.maxY));
    writeAt(screen, 8, kTextColumn, optionValue(kMirror) == 0 ? "No" : "Yes");
    showNumber(screen, 9, optionValue(kXOffsetInch));
    showNumber(screen, 10, optionValue(kYOffsetInch));
    writeAt(screen, 11, kTextColumn, optionValue(kHoleInPad) == 0 ? "Yes" : "No");
    writeAt(screen, 12, kTextColumn, optionValue(kQuality) == 0 ? "Final" : "Normal");
    writeAt(screen, 13, kTextColumn, optionValue(kWaitAtPlotter) == 0 ? "Yes" : "No");
    writeAt(screen, 14, kTextColumn, dcodeFileName(optionValue(kDcodeFileNumber)));
    writeAt(screen, 15, kTextColumn, dateFormatPicture(optionValue(kCoordinateDivisor)));
    if (plotLargerThanWindow(context.settings, entry, context.prescanStats))
        showWindowWarning(screen, context.settings);

    // Defaults, then one user unit per plotter unit over the whole film area, then the
    // pen up at the corner where the operator lays the film.
    PlotterLink& link = context.link;
    sendCommand(link, "DF;IN;IM;");
    sendWholeFilmScaling(link, optionValue(kMirror) != 0);
}
