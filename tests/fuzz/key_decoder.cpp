// Any bytes as what the keyboard delivers, decoded into keys as they would arrive all
// at once and as they would arrive one byte at a time from a slow terminal.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr char kEsc = '\x1b';

// No key sends a sequence this long; one that grows to it may be cut where it arrives.
constexpr std::size_t kOverlong = 32;

// The key a single byte stands for when it begins no sequence.
Key byteKey(char byte) {
    if (byte == '\r' || byte == '\n') return kEnterKey;
    if (byte == 8 || byte == 127) return kBackspaceKey;
    return Key(1, byte);
}

// The code point of the UTF-8 character of two to four bytes at the start of `bytes`,
// or -1 when they begin none that is whole and well formed: written from the
// character's bit pattern, then checked by encoding the code point back.
long wholeCharacter(std::string_view bytes) {
    if (bytes.empty()) return -1;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead >= 0xF8 || bytes.size() < length) return -1;
    long value = lead & (0x7F >> length);
    for (std::size_t n = 1; n < length; ++n) {
        const auto next = static_cast<unsigned char>(bytes[n]);
        if ((next & 0xC0) != 0x80) return -1;
        value = (value << 6) | (next & 0x3F);
    }
    const std::size_t shortest = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
    if (shortest != length || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
    return value;
}

void checkDecoded(std::string_view bytes, bool moreMayFollow, const DecodedKey& decoded) {
    fuzzCheck(decoded.consumed <= bytes.size(), "a key never takes more bytes than there are");
    if (bytes.empty()) {
        fuzzCheck(decoded.consumed == 0 && decoded.key.empty(), "no bytes, no key");
        return;
    }
    if (!moreMayFollow) {
        fuzzCheck(decoded.consumed >= 1,
                  "when no more bytes can come, every call takes one at least");
    }
    if (decoded.consumed == 0) {
        fuzzCheck(decoded.key.empty(), "a key that takes no bytes is no key");
        return;
    }
    const Key& key = decoded.key;
    const bool character = key.size() >= 2 && key[0] != '\0';
    fuzzCheck(key.size() <= 1 || (key.size() == 2 && key[0] == '\0') || character,
              "a key is one byte, NUL and a scan letter, or one character");
    if (wholeCharacter(bytes) >= 0) {
        fuzzCheck(character && bytes.substr(0, key.size()) == key &&
                      decoded.consumed == key.size() && wholeCharacter(key) >= 0,
                  "a whole UTF-8 character is one key of its bytes");
    }
    if (character) {
        fuzzCheck(wholeCharacter(key) >= 0 && decoded.consumed == key.size() &&
                      bytes.substr(0, key.size()) == key,
                  "a key of several bytes that is no scan key is one whole character");
        return;
    }
    fuzzCheck(key.find(kEsc) == Key::npos || key == kEscapeKey,
              "no ESC comes out inside a key but Escape itself");
    if (key.size() == 1) {
        fuzzCheck(key[0] != '\0', "a NUL byte is never a key");
        fuzzCheck(decoded.consumed == 1, "a one-byte key takes one byte");
        fuzzCheck(key == (bytes[0] == kEsc ? kEscapeKey : byteKey(bytes[0])),
                  "a byte that begins no sequence is its own key");
    }
    if (key.size() == 2) fuzzCheck(bytes[0] == kEsc, "only a sequence gives a NUL and a letter");
}

struct Decoding {
    std::vector<Key> keys;
    bool cutOverlong = false;  // a drop as long as kOverlong or longer was made
};

// Decodes the bytes delivered in pieces of `piece` bytes (0: all at once), then decodes
// what is left once the input has ended.
Decoding decodeStream(std::string_view bytes, std::size_t piece) {
    Decoding decoding;
    std::string pending;
    const auto drain = [&](bool moreMayFollow) {
        while (!pending.empty()) {
            const DecodedKey decoded = decodeKey(pending, moreMayFollow);
            checkDecoded(pending, moreMayFollow, decoded);
            if (decoded.consumed == 0) return;
            if (decoded.key.empty() && decoded.consumed >= kOverlong) decoding.cutOverlong = true;
            if (!decoded.key.empty()) decoding.keys.push_back(decoded.key);
            pending.erase(0, decoded.consumed);
        }
    };
    if (piece == 0) piece = bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        pending += bytes.substr(at, piece);
        drain(true);
    }
    drain(false);
    fuzzCheck(pending.empty(), "every byte is decoded once the input has ended");
    return decoding;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkDecoded("", true, decodeKey("", true));
    checkDecoded("", false, decodeKey("", false));
    const Decoding whole = decodeStream(bytes, 0);
    const Decoding trickled = decodeStream(bytes, 1);
    // A key is told from the bytes it is made of, never from bytes that came after it,
    // so how the bytes were delivered changes none of the keys.
    if (!whole.cutOverlong && !trickled.cutOverlong) {
        fuzzCheck(whole.keys == trickled.keys, "the keys do not depend on how the bytes arrive");
    }
    return 0;
}
