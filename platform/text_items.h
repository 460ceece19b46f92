// Sequential reading of the items of a settings file ("kpx.inf", D-code files,
// "ktx.inf") and of the plotter's answers.
//
// Blanks before an item are skipped. A number item ends at a comma, a blank or a line
// end; after it, blanks and one comma or one line end are consumed, and an empty item
// (an empty line, two commas in a row) is the empty text, which reads as 0. A text
// item ends at a comma or a line end, unless it begins with a double quote: then it
// runs to the closing quote, the quotes are not part of it, and blanks and one comma
// or line end after it are consumed. Every item ends after its 255th character, and
// what follows begins the next item. CR LF, a lone LF and a lone CR are each one line
// end, so files written on DOS and on Linux read alike.
//
// The reader hands out an item's text; turning it into a number is the caller's.
// Files are streamed through a small buffer, never held whole.
#pragma once

#include <optional>
#include <string>

inline constexpr std::size_t kItemLimit = 255;

struct TextItemReader {
    TextItemReader() = default;
    TextItemReader(TextItemReader&& other) noexcept;
    TextItemReader& operator=(TextItemReader&& other) noexcept;
    ~TextItemReader();

    int fd = -1;  // -1 when the reader works on a text given in memory
    std::string name;
    std::string step;
    std::string buffer;
    std::size_t position = 0;
};

// Opens a file for reading items. Throws FatalError (kCannotOpen) naming the file.
TextItemReader openTextItems(const std::string& name, const std::string& step);

// A reader over a text held in memory (the plotter's answers, tests), known as `name`
// in reports.
TextItemReader textItemsFrom(std::string text, std::string name = {});

// The next number item's text, or nothing when the input has ended before it.
// Throws FatalError (kCannotRead) when the file cannot be read.
std::optional<std::string> readNumberItem(TextItemReader& reader);

// The next text item, or nothing when the input has ended before it.
std::optional<std::string> readTextItem(TextItemReader& reader);

void closeTextItems(TextItemReader& reader);
