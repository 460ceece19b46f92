// A block of a Gerber file as the reader hands it out.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::string_view kEndMark = "end";

// From a block's first byte on this many bytes can be read, even past its end, as the
// reader hands blocks out: what lets a short block be looked at in one piece.
inline constexpr std::size_t kBlockWindow = 32;

// A block's bytes. As the reader hands them out they lie in its own buffer and stay
// there until its next call; the word parser writes into them (the first D).
struct BlockText {
    char* data = nullptr;
    std::size_t size = 0;

    std::string_view view() const { return {data, size}; }
};

inline bool isEndMark(const BlockText& text) {
    return text.view() == kEndMark;
}
