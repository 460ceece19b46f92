// The rule by which items are read from a stream of bytes: the settings files
// ("kpx.inf", D-code files, "ktx.inf", through text_items.h) and the plotter's answers
// over the serial line (plot/plotter_link.h) alike.
//
// Blanks before an item are skipped. A number item ends at a comma, a blank or a line
// end; after it, blanks and one comma or one line end are consumed, and an empty item
// (an empty line, two commas in a row) is the empty text, which reads as 0. A text
// item ends at a comma or a line end, unless it begins with a double quote: then it
// runs to the closing quote, the quotes are not part of it, and blanks and one comma
// or line end after it are consumed. Every item ends after its 255th character, and
// what follows begins the next item. CR LF, a lone LF and a lone CR are each one line
// end, so files written on DOS and on Linux, and plotters that end their answers
// either way, read alike.
//
// The rule reads from a Source, which gives the next byte with `int peek()` (0 to 255,
// or -1 when the input has ended; it may wait for the byte) and takes it with
// `void take()`. A byte after an item is looked at only where the rule needs it: after a
// comma or a LF nothing more, after a CR the byte that may be its LF. So a reader on a
// line never waits for bytes of the next answer to finish this one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

inline constexpr std::size_t kItemLimit = 255;

namespace item_rule {

inline bool isLineEnd(int c) {
    return c == '\r' || c == '\n';
}

template <typename Source>
void skipBlanks(Source& source) {
    while (source.peek() == ' ')
        source.take();
}

// Consumes one line end: CR LF, LF or CR.
template <typename Source>
void consumeLineEnd(Source& source) {
    const int c = source.peek();
    if (c == '\r') {
        source.take();
        if (source.peek() == '\n') source.take();
    } else if (c == '\n') {
        source.take();
    }
}

// After a number or a quoted text: blanks, then one comma or one line end.
template <typename Source>
void consumeTerminator(Source& source) {
    skipBlanks(source);
    const int c = source.peek();
    if (c == ',') {
        source.take();
    } else if (isLineEnd(c)) {
        consumeLineEnd(source);
    }
}

}  // namespace item_rule

// The next number item's text, or nothing when the input has ended before it.
template <typename Source>
std::optional<std::string> takeNumberItem(Source& source) {
    item_rule::skipBlanks(source);
    if (source.peek() < 0) return std::nullopt;
    std::string item;
    for (int c = source.peek(); c >= 0 && c != ',' && c != ' ' && !item_rule::isLineEnd(c);
         c = source.peek()) {
        item += static_cast<char>(c);
        source.take();
        if (item.size() == kItemLimit) return item;
    }
    item_rule::consumeTerminator(source);
    return item;
}

// The next text item, or nothing when the input has ended before it.
template <typename Source>
std::optional<std::string> takeTextItem(Source& source) {
    item_rule::skipBlanks(source);
    if (source.peek() < 0) return std::nullopt;
    std::string item;
    if (source.peek() == '"') {
        source.take();
        for (int c = source.peek(); c >= 0; c = source.peek()) {
            source.take();
            if (c == '"') {
                item_rule::consumeTerminator(source);
                return item;
            }
            item += static_cast<char>(c);
            if (item.size() == kItemLimit) return item;
        }
        return item;  // the input ended inside the quotes
    }
    for (int c = source.peek(); c >= 0 && c != ',' && !item_rule::isLineEnd(c); c = source.peek()) {
        item += static_cast<char>(c);
        source.take();
        if (item.size() == kItemLimit) return item;
    }
    const int end = source.peek();
    if (end == ',') {
        source.take();
    } else if (item_rule::isLineEnd(end)) {
        item_rule::consumeLineEnd(source);
    }
    return item;
}
