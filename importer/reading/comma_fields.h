// The comma-separated fields of a parameter or attribute ("C,0.010X0.004", "Copper,L1,Top").
#pragma once

#include <string_view>
#include <vector>

// Splits `text` at every comma; an empty text is one empty field.
inline std::vector<std::string_view> commaFields(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}
