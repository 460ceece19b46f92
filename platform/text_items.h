// Sequential reading of the items of a settings file ("kpx.inf", D-code files,
// "ktx.inf"), by the item rule of item_rule.h.
//
// The reader hands out an item's text; turning it into a number is the caller's.
// Files are streamed through a small buffer, never held whole.
#pragma once

#include <optional>
#include <string>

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

// The same, or nothing when no file of that name exists: kxd fills in the D-code file
// and "ktx.inf", which a first board may be the one to make. Any other failure to open
// throws as openTextItems does.
std::optional<TextItemReader> openTextItemsIfThere(const std::string& name,
                                                   const std::string& step);

// The next number item's text, or nothing when the input has ended before it.
// Throws FatalError (kCannotRead) when the file cannot be read.
std::optional<std::string> readNumberItem(TextItemReader& reader);

// The next text item, or nothing when the input has ended before it.
std::optional<std::string> readTextItem(TextItemReader& reader);

void closeTextItems(TextItemReader& reader);
