// Keys from standard input, whether it is a terminal or a pipe.
//
// A key is a short text, as the programs compare them: "" for no key, one byte for an
// ordinary key (Enter "\r", Escape "\x1b", Backspace "\b"), the bytes of one UTF-8
// character for a letter beyond ASCII ("\xC3\xA9" for e acute), and a NUL followed
// by the PC scan letter for the cursor keys ("\0H" up, "\0P" down, "\0K" left,
// "\0M" right) and the other keys that have one. The terminal's own sequences are
// decoded by decodeKey (key_decoder.h); no sequence and no character ever leaks out
// as several keys.
//
// A poll that finds no key reports no key, also after the input has ended. A wait on
// an input that has ended throws FatalError (kKeyboardEnded), so a script that runs
// out of keys ends the program instead of hanging.
#pragma once

#include <string>

using Key = std::string;

inline const Key kNoKey;
inline const Key kEnterKey = "\r";
inline const Key kEscapeKey = "\x1b";
inline const Key kBackspaceKey = "\b";
inline const Key kUpKey{"\0H", 2};
inline const Key kDownKey{"\0P", 2};
inline const Key kLeftKey{"\0K", 2};
inline const Key kRightKey{"\0M", 2};

struct Keyboard {
    int fd = -1;
    bool isTerminal = false;
    bool ended = false;   // the input has reached its end (or failed)
    std::string pending;  // bytes read and not yet decoded
};

// Takes keys from `fd` (normally 0). Does not change the terminal's modes: raw mode
// belongs to the terminal (terminal.h).
Keyboard openKeyboard(int fd);

// The next key if one is waiting, else kNoKey. Never waits, except for the ~40 ms in
// which a lone ESC may still turn out to begin a sequence, or the first bytes of a
// character the rest of it.
Key pollKey(Keyboard& keyboard);

// Drops every key typed so far, waiting or half read, when the keys come from a
// terminal; keys from a pipe are kept.
void discardTypedAhead(Keyboard& keyboard);

// Waits up to `timeoutMs` milliseconds for a key; kNoKey when none came in that time
// or a signal cut the wait short. Throws FatalError (kKeyboardEnded, naming `step`)
// once the input has ended and no key is left.
Key waitKeyFor(Keyboard& keyboard, int timeoutMs, const std::string& step = "");
