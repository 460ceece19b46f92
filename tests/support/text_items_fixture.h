// Settings read from a text held in memory, so that a test of a settings reader needs
// no file.
#pragma once

#include <string>
#include <utility>

#include "platform/text_items.h"

// A reader over `text`, known as `name` in reports: its buffer holds the whole text
// and it has no file to fill it from.
inline TextItemReader textItemsFrom(std::string text, std::string name = {}) {
    TextItemReader reader;
    reader.name = std::move(name);
    reader.buffer = std::move(text);
    return reader;
}
