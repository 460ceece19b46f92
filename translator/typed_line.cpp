#include "translator/typed_line.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gerber/number_item.h"
#include "platform/utf8.h"

namespace {

struct TypedCharacter {
    std::string bytes;  // as typed: one byte, or the bytes of one UTF-8 character
    std::uint8_t code;  // its glyph on the screen
};

// The code that shows `key` when it is a character the line takes, else -1.
int codeOfCharacter(const Key& key) {
    if (key.size() == 1) {
        const auto code = static_cast<unsigned char>(key[0]);
        return code >= 32 && code < 127 ? code : -1;
    }
    // A NUL and a letter is a cursor or function key, no character.
    if (key.size() >= 2 && key[0] != '\0') return cp437CodeOf(key);
    return -1;
}

// A key that brings a character the line cannot take: the operator hears it refused.
bool isRefusedCharacter(const Key& key) {
    if (key.size() >= 2) return key[0] != '\0';
    return key.size() == 1 && static_cast<unsigned char>(key[0]) >= 128;
}

// What the field's cells showed before the line was begun.
std::vector<Cell> cellsUnder(const Screen& screen, const TypedField& field) {
    std::vector<Cell> cells;
    for (int n = 0; n < field.width; ++n)
        cells.push_back(cellAt(screen, field.row, field.column + n));
    return cells;
}

// The field as the line now stands: its last characters that fit ahead of the cursor's
// cell, in the echo's colours, then what lay under the field, and the cursor after them.
void showLine(Screen& screen, const TypedField& field, const std::vector<TypedCharacter>& line,
              const std::vector<Cell>& under, Cell echo) {
    const std::size_t room = static_cast<std::size_t>(std::max(field.width - 1, 1));
    const std::size_t first = line.size() > room ? line.size() - room : 0;
    int column = field.column;
    for (std::size_t n = first; n < line.size(); ++n) {
        echo.character = line[n].code;
        putCell(screen, field.row, column++, echo);
    }
    for (int n = column - field.column; n < field.width; ++n)
        putCell(screen, field.row, field.column + n, under[static_cast<std::size_t>(n)]);
    showCursorAt(screen, field.row, column);
}

// `text` as the characters a line holds: one byte of ASCII, or one UTF-8 character,
// each shown as its glyph; any byte else (or a character without a glyph) as "?".
std::vector<TypedCharacter> charactersOf(std::string_view text) {
    std::vector<TypedCharacter> line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = std::max<std::size_t>(utf8Length(text, at), 1);
        const std::string bytes(text.substr(at, length));
        const int code = codeOfCharacter(bytes);
        line.push_back({bytes, static_cast<std::uint8_t>(code >= 0 ? code : '?')});
        at += length;
    }
    return line;
}

std::string readTypedLine(Console& console, const TypedField& field, std::string_view start,
                          const std::vector<Cell>& shownOver) {
    Screen& screen = console.screen;
    const std::vector<Cell> under =
        shownOver.size() == static_cast<std::size_t>(field.width) ? shownOver : cellsUnder(screen, field);
    const Cell echo{' ', screen.foreground, screen.background};
    std::vector<TypedCharacter> line = charactersOf(start);
    showLine(screen, field, line, under, echo);
    for (;;) {
        const Key key = waitKey(console);
        if (key == kEnterKey) break;
        if (key == kBackspaceKey) {
            if (line.empty()) continue;
            line.pop_back();
        } else if (const int code = codeOfCharacter(key); code >= 0) {
            line.push_back({key, static_cast<std::uint8_t>(code)});
        } else {
            if (isRefusedCharacter(key)) soundTone(console.terminal);
            continue;
        }
        showLine(screen, field, line, under, echo);
    }
    hideCursor(screen);
    std::string bytes;
    for (const TypedCharacter& character : line)
        bytes += character.bytes;
    return bytes;
}

}  // namespace

std::vector<Cell> showTypedStart(Screen& screen, const TypedField& field, std::string_view start) {
    std::vector<Cell> under = cellsUnder(screen, field);
    const Cell echo{' ', screen.foreground, screen.background};
    showLine(screen, field, charactersOf(start), under, echo);
    hideCursor(screen);
    return under;
}

std::string readTypedText(Console& console, const TypedField& field, std::string_view start,
                          const std::vector<Cell>& shownOver) {
    std::string line = readTypedLine(console, field, start, shownOver);
    line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                   : line.find_first_not_of(' '));
    const std::size_t comma = line.find(',');
    if (comma != std::string::npos) line.erase(comma);
    return line;
}

float readTypedNumber(Console& console, const TypedField& field, std::string_view start) {
    const std::string line = readTypedLine(console, field, start, {});
    // The whole line is the number's text: its leading numeric part counts, the rest
    // (after a blank or a comma, say) is left.
    return numberItemValue(line, line, "", "reading a typed number");
}
