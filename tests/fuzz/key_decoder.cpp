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
    fuzzCheck(key.size() <= 1 || (key.size() == 2 && key[0] == '\0'),
              "a key is one byte, or NUL and a scan letter");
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
