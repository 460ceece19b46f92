#include "translator/typed_line.h"

#include "gerber/number_item.h"

namespace {

constexpr int kLastEchoColumn = 79;

bool isPrintable(const Key& key) {
    if (key.size() != 1) return false;
    const auto code = static_cast<unsigned char>(key[0]);
    return (code >= 32 && code < 127) || code >= 128;
}

std::string readTypedLine(Console& console, int row, int column) {
    Screen& screen = console.screen;
    std::string line;
    for (;;) {
        const Key key = waitKey(console);
        if (key == kEnterKey) return line;
        if (key == kBackspaceKey) {
            if (line.empty()) continue;
            line.pop_back();
            const int at = column + static_cast<int>(line.size());
            if (at <= kLastEchoColumn) {
                moveCursor(screen, row, at);
                writeBytes(screen, " ");
            }
        } else if (isPrintable(key)) {
            const int at = column + static_cast<int>(line.size());
            line += key;
            if (at <= kLastEchoColumn) {
                moveCursor(screen, row, at);
                writeBytes(screen, key);
            }
        }
    }
}

}  // namespace

std::string readTypedText(Console& console, int row, int column) {
    std::string line = readTypedLine(console, row, column);
    line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                   : line.find_first_not_of(' '));
    const std::size_t comma = line.find(',');
    if (comma != std::string::npos) line.erase(comma);
    return line;
}

float readTypedNumber(Console& console, int row, int column) {
    const std::string line = readTypedLine(console, row, column);
    // The whole line is the number's text: its leading numeric part counts, the rest
    // (after a blank or a comma, say) is left.
    return numberItemValue(line, line, "", "reading a typed number");
}
