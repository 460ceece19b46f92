#include "platform/key_decoder.h"

#include <array>
#include <utility>

#include "platform/utf8.h"

namespace {

constexpr char kEsc = '\x1b';

// No key the operator can press sends a longer sequence (an SGR mouse report, the
// longest one a terminal sends unasked, stays under 20 bytes). The bound keeps a
// stream of garbage from growing the pending bytes or stalling the keyboard.
constexpr std::size_t kLongestSequence = 32;

const DecodedKey kNeedMore{kNoKey, 0};

DecodedKey keyOf(Key key, std::size_t consumed) {
    return {std::move(key), consumed};
}
DecodedKey dropped(std::size_t consumed) {
    return {kNoKey, consumed};
}
Key scanKey(unsigned char scan) {
    return Key{'\0', static_cast<char>(scan)};
}

unsigned char byteAt(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}
bool isParameter(unsigned char c) {
    return c >= 0x30 && c <= 0x3F;
}
bool isIntermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x2F;
}
bool isFinal(unsigned char c) {
    return c >= 0x40 && c <= 0x7E;
}

// The PC scan letter of the final byte that the cursor keys, Home and End share in
// their CSI and SS3 forms; 0 when the final byte is none of them.
unsigned char letterScan(unsigned char final) {
    switch (final) {
        case 'A':
            return 'H';  // up
        case 'B':
            return 'P';  // down
        case 'C':
            return 'M';  // right
        case 'D':
            return 'K';  // left
        case 'H':
            return 'G';  // Home
        case 'F':
            return 'O';  // End
        default:
            return 0;
    }
}

// ESC [ number ~: the editing keys and the function keys, with the numbers that the
// terminal families in use send for them (1 and 7 Home, 4 and 8 End).
struct TildeKey {
    int number;
    unsigned char scan;
};
constexpr std::array kTildeKeys{
    TildeKey{1, 'G'},  TildeKey{7, 'G'},  TildeKey{4, 'O'},  TildeKey{8, 'O'},   TildeKey{2, 'R'},
    TildeKey{3, 'S'},  TildeKey{5, 'I'},  TildeKey{6, 'Q'},  TildeKey{11, ';'},  TildeKey{12, '<'},
    TildeKey{13, '='}, TildeKey{14, '>'}, TildeKey{15, '?'}, TildeKey{17, '@'},  TildeKey{18, 'A'},
    TildeKey{19, 'B'}, TildeKey{20, 'C'}, TildeKey{21, 'D'}, TildeKey{23, 0x85}, TildeKey{24, 0x86},
};

// The first number of a parameter text such as "1;5"; -1 when it has none.
int firstNumber(std::string_view parameters) {
    int number = -1;
    for (const char c : parameters) {
        if (c < '0' || c > '9') break;
        if (number < 0) number = 0;
        if (number < 10000) number = number * 10 + (c - '0');
    }
    return number;
}

// The end of a sequence that has grown past kLongestSequence: the rest of its
// parameter and intermediate bytes that are here, and its final byte if it is here.
std::size_t endOfOverlong(std::string_view bytes, std::size_t i) {
    while (i < bytes.size() && (isParameter(byteAt(bytes, i)) || isIntermediate(byteAt(bytes, i))))
        ++i;
    if (i < bytes.size() && isFinal(byteAt(bytes, i))) ++i;
    return i;
}

// bytes begins with ESC [.
DecodedKey decodeCsi(std::string_view bytes, bool moreMayFollow) {
    std::size_t i = 2;
    while (i < bytes.size() && i < kLongestSequence && isParameter(byteAt(bytes, i)))
        ++i;
    const std::string_view parameters = bytes.substr(2, i - 2);
    const std::size_t intermediatesStart = i;
    while (i < bytes.size() && i < kLongestSequence && isIntermediate(byteAt(bytes, i)))
        ++i;
    const bool hasIntermediates = i > intermediatesStart;

    if (i >= kLongestSequence) return dropped(endOfOverlong(bytes, i));
    if (i == bytes.size()) return moreMayFollow ? kNeedMore : dropped(bytes.size());
    const unsigned char final = byteAt(bytes, i);
    // A byte that cannot stand in a sequence (a control, another ESC) cuts it short;
    // decoding goes on at that byte, so an ESC there still begins the next key.
    if (!isFinal(final)) return dropped(i);
    const std::size_t length = i + 1;

    if (i == 2 && final == 'M') {
        // A mouse report of the oldest form: three raw bytes follow the M.
        if (bytes.size() < length + 3) return moreMayFollow ? kNeedMore : dropped(bytes.size());
        return dropped(length + 3);
    }
    if (i == 2 && final == '[') {
        // The Linux console's F1..F5: ESC [ [ A..E.
        if (bytes.size() == length) return moreMayFollow ? kNeedMore : dropped(length);
        const unsigned char letter = byteAt(bytes, length);
        if (letter >= 'A' && letter <= 'E') return keyOf(scanKey(';' + (letter - 'A')), length + 1);
        return dropped(isFinal(letter) ? length + 1 : length);
    }
    // Private reports (SGR mouse "<", device answers "?" ">") and sequences with
    // intermediate bytes are no keys.
    const bool privateMarker = !parameters.empty() && parameters[0] >= '<';
    if (privateMarker || hasIntermediates) return dropped(length);

    if (const unsigned char scan = letterScan(final); scan != 0) {
        // Modifier forms (ESC [ 1 ; 5 A for Ctrl+up) count as the plain key.
        return keyOf(scanKey(scan), length);
    }
    if (final == '~') {
        const int number = firstNumber(parameters);
        for (const TildeKey& key : kTildeKeys) {
            if (key.number == number) return keyOf(scanKey(key.scan), length);
        }
    }
    return dropped(length);  // focus reports, paste brackets, keys without a PC code
}

// bytes begins with ESC O. Old terminals put a modifier digit before the final
// letter (ESC O 5 A), so parameter bytes are let through as in CSI.
DecodedKey decodeSs3(std::string_view bytes, bool moreMayFollow) {
    std::size_t i = 2;
    while (i < bytes.size() && i < kLongestSequence && isParameter(byteAt(bytes, i)))
        ++i;
    if (i >= kLongestSequence) return dropped(endOfOverlong(bytes, i));
    if (i == bytes.size()) return moreMayFollow ? kNeedMore : dropped(bytes.size());
    const unsigned char final = byteAt(bytes, i);
    if (!isFinal(final)) return dropped(i);
    if (const unsigned char scan = letterScan(final); scan != 0) return keyOf(scanKey(scan), i + 1);
    if (final >= 'P' && final <= 'S') return keyOf(scanKey(';' + (final - 'P')), i + 1);  // F1..F4
    return dropped(i + 1);
}

}  // namespace

DecodedKey decodeKey(std::string_view bytes, bool moreMayFollow) {
    if (bytes.empty()) return kNeedMore;
    switch (byteAt(bytes, 0)) {
        case 0:
            return dropped(1);
        case '\r':
        case '\n':
            return keyOf(kEnterKey, 1);  // a line feed comes from a pipe or a script
        case 8:
        case 127:
            return keyOf(kBackspaceKey, 1);
        case kEsc:
            if (bytes.size() == 1) return moreMayFollow ? kNeedMore : keyOf(kEscapeKey, 1);
            if (bytes[1] == '[') return decodeCsi(bytes, moreMayFollow);
            if (bytes[1] == 'O') return decodeSs3(bytes, moreMayFollow);
            // Escape pressed before another key: the other key stays a key of its own.
            return keyOf(kEscapeKey, 1);
        default:
            break;
    }
    // A character that a UTF-8 terminal sends as several bytes is one key; a byte
    // that begins none (a stray continuation byte, a Latin-1 terminal's letter) is a
    // key of its own, as any other byte.
    if (const std::size_t length = utf8Length(bytes, 0); length != 0) {
        return keyOf(Key(bytes.substr(0, length)), length);
    }
    if (moreMayFollow && utf8Begun(bytes, 0)) return kNeedMore;
    return keyOf(Key(1, bytes[0]), 1);
}
