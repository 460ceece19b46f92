/*
 * Checks decodeKey in three ways: single calls, whole strings and generated inputs. One table
 * pairs bytes and the moreMayFollow flag with the expected key and byte count, and a parameterized
 * test makes one call per row. A second table holds whole inputs; decodeAll drains each by
 * decoding what is left and cutting off the bytes consumed, so a wrong count shows up as stray or
 * lost keys. The plain tests at the end loop over byte values, cut points and lengths to pin down
 * when the decoder waits and when it gives up. The tests share only constants, so their order does
 * not matter.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The length 2 is needed in these keys: built from the literal alone, the string would end at the
// NUL and be empty, equal to kNoKey.
const Key kHomeKey{"\0G", 2};
const Key kEndKey{"\0O", 2};
const Key kInsertKey{"\0R", 2};
const Key kDeleteKey{"\0S", 2};
const Key kPageUpKey{"\0I", 2};
const Key kPageDownKey{"\0Q", 2};
// The scan letters of F1 to F10 follow each other in ASCII, from ';' to 'D', so F4 is three past
// F1 at '>'. F11 and F12 do not continue that run.
const Key kF1Key{"\0;", 2};
const Key kF4Key{"\0>", 2};
const Key kF5Key{"\0?", 2};
const Key kF10Key{"\0D", 2};
const Key kF11Key{"\0\x85", 2};
const Key kF12Key{"\0\x86", 2};

// An unfinished CSI that is already longer than any key's sequence.
const std::string kOverlongCsi = "\x1b[" + std::string(40, '1');

// ---- one call of decodeKey -------------------------------------------------------

struct DecodeCase {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    // A row whose bytes contain a NUL needs the s suffix on its literal, or the string would stop
    // there.
    std::string bytes;
    bool moreMayFollow;
    // kNoKey stands both for waiting and for dropped bytes; the count below tells the two apart.
    Key key;
    std::size_t consumed;
};

// The plain TESTs further down use this suite name without the fixture. The prefix Keys keeps
// these cases apart from them, as Keys/DecodeKeyTest.
class DecodeKeyTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeKeyTest, GivesKeyAndBytesConsumed) {
    const DecodeCase& c = GetParam();
    const DecodedKey decoded = decodeKey(c.bytes, c.moreMayFollow);
    EXPECT_EQ(decoded.key, c.key);
    // Checked even when the key is wrong, since EXPECT does not stop the test; a failing row shows
    // both values.
    EXPECT_EQ(decoded.consumed, c.consumed);
}

// Many rows end in an extra "x" that must stay unconsumed: the mouse report ESC [ < 0 ; 1 2 ; 7 M
// is 10 bytes, so 11 would mean the decoder ate the next key. The extra letter must not be a hex
// digit, because a \x escape takes in every hex digit that follows it. The array uses
// kOverlongCsi, so it has to stay below it to be initialized after it.
const DecodeCase kDecodeCases[] = {
    {"CarriageReturn", "\rx", true, kEnterKey, 1},
    {"LineFeedIsEnter", "\n", true, kEnterKey, 1},
    {"Backspace8", "\b", true, kBackspaceKey, 1},
    {"Delete127IsBackspace", "\x7f", true, kBackspaceKey, 1},
    {"Letter", "yes", true, "y", 1},
    // A UTF-8 character is one key of its bytes; a byte that begins none is its own.
    {"TwoByteCharacter", "\xc3\xa9x", true, "\xc3\xa9", 2},
    {"ThreeByteCharacter", "\xe2\x96\x91", true, "\xe2\x96\x91", 3},
    {"FourByteCharacter", "\xf0\x9f\x98\x80", false, "\xf0\x9f\x98\x80", 4},
    {"LeadByteWaitsForItsRest", "\xe2\x96", true, kNoKey, 0},
    {"LeadByteAloneAtEnd", "\xe9", false, "\xe9", 1},
    {"LeadByteBeforeALetter", "\xe9x", true, "\xe9", 1},
    {"StrayContinuationByte", "\xa9x", true, "\xa9", 1},
    {"OverlongFormIsBytes", "\xc0\xafx", true, "\xc0", 1},
    {"SurrogateIsBytes", "\xed\xa0\x80", true, "\xed", 1},
    {"PastTheLastCodePointIsBytes", "\xf4\x90\x80\x80", true, "\xf4", 1},
    {"NulDropped", "\0a"s, true, kNoKey, 1},
    {"CsiUp", "\x1b[Ax", true, kUpKey, 3},
    {"CsiDown", "\x1b[B", true, kDownKey, 3},
    {"CsiRight", "\x1b[C", true, kRightKey, 3},
    {"CsiLeft", "\x1b[D", true, kLeftKey, 3},
    {"Ss3Up", "\x1bOA", true, kUpKey, 3},
    {"Ss3Down", "\x1bOB", true, kDownKey, 3},
    {"Ss3Right", "\x1bOC", true, kRightKey, 3},
    {"Ss3Left", "\x1bOD", true, kLeftKey, 3},
    {"CtrlUpIsUp", "\x1b[1;5A", true, kUpKey, 6},
    {"ShiftLeftIsLeft", "\x1b[1;2D", true, kLeftKey, 6},
    {"OldModifierSs3IsRight", "\x1bO5C", true, kRightKey, 4},
    {"HomeCsiLetter", "\x1b[H", true, kHomeKey, 3},
    {"HomeSs3", "\x1bOH", true, kHomeKey, 3},
    {"HomeTilde1", "\x1b[1~", true, kHomeKey, 4},
    {"HomeTilde7", "\x1b[7~", true, kHomeKey, 4},
    {"EndCsiLetter", "\x1b[F", true, kEndKey, 3},
    {"EndSs3", "\x1bOF", true, kEndKey, 3},
    {"EndTilde4", "\x1b[4~", true, kEndKey, 4},
    {"EndTilde8", "\x1b[8~", true, kEndKey, 4},
    {"Insert", "\x1b[2~", true, kInsertKey, 4},
    {"Delete", "\x1b[3~", true, kDeleteKey, 4},
    {"PageUp", "\x1b[5~", true, kPageUpKey, 4},
    {"PageDown", "\x1b[6~", true, kPageDownKey, 4},
    {"CtrlDeleteIsDelete", "\x1b[3;5~", true, kDeleteKey, 6},
    {"F1Ss3", "\x1bOP", true, kF1Key, 3},
    {"F4Ss3", "\x1bOS", true, kF4Key, 3},
    {"F1Tilde", "\x1b[11~", true, kF1Key, 5},
    {"F4Tilde", "\x1b[14~", true, kF4Key, 5},
    {"F1LinuxConsole", "\x1b[[A", true, kF1Key, 4},
    {"F5LinuxConsole", "\x1b[[E", true, kF5Key, 4},
    {"F5", "\x1b[15~", true, kF5Key, 5},
    {"F6", "\x1b[17~", true, Key("\0@", 2), 5},
    {"F9", "\x1b[20~", true, Key("\0C", 2), 5},
    {"F10", "\x1b[21~", true, kF10Key, 5},
    {"F11", "\x1b[23~", true, kF11Key, 5},
    {"F12", "\x1b[24~", true, kF12Key, 5},
    // Complete sequences without a PC key are dropped whole, and only they.
    {"UnknownTildeDropped", "\x1b[99~x", true, kNoKey, 5},
    {"UnknownCsiDropped", "\x1b[2Jx", true, kNoKey, 4},
    {"IntermediateCsiDropped", "\x1b[1 qx", true, kNoKey, 5},
    {"UnknownSs3Dropped", "\x1bOjx", true, kNoKey, 3},
    {"SgrMouseDropped", "\x1b[<0;12;7Mx", true, kNoKey, 10},
    {"SgrMouseReleaseDropped", "\x1b[<0;12;7m", true, kNoKey, 10},
    {"OldMouseDropped", "\x1b[M !!x", true, kNoKey, 6},
    {"FocusInDropped", "\x1b[Ix", true, kNoKey, 3},
    {"FocusOutDropped", "\x1b[Ox", true, kNoKey, 3},
    {"PasteStartDropped", "\x1b[200~", true, kNoKey, 6},
    // A control byte cuts a sequence short; the ESC after it begins the next key.
    {"CutShortBeforeEsc", "\x1b[1\x1b[A", true, kNoKey, 3},
    {"OverlongCsiDropped", kOverlongCsi, true, kNoKey, kOverlongCsi.size()},
    {"OverlongCsiDroppedToFinal", kOverlongCsi + "~x", true, kNoKey, kOverlongCsi.size() + 1},
    // A lone ESC.
    {"EscBeforeLetter", "\x1bx", true, kEscapeKey, 1},
    {"EscBeforeEsc", "\x1b\x1b[A", true, kEscapeKey, 1},
    {"EscBeforeEnter", "\x1b\r", false, kEscapeKey, 1},
    {"EscAloneWaits", "\x1b", true, kNoKey, 0},
    {"EscAloneAtEnd", "\x1b", false, kEscapeKey, 1},
    // Unfinished sequences wait for their rest, or are dropped when none can come.
    {"CsiStartWaits", "\x1b[", true, kNoKey, 0},
    {"CsiStartAtEnd", "\x1b[", false, kNoKey, 2},
    {"UnfinishedModifierWaits", "\x1b[1;", true, kNoKey, 0},
    {"UnfinishedModifierAtEnd", "\x1b[1;", false, kNoKey, 4},
    {"Ss3StartWaits", "\x1bO", true, kNoKey, 0},
    {"Ss3StartAtEnd", "\x1bO", false, kNoKey, 2},
    {"OldMouseWaitsForItsBytes", "\x1b[M !", true, kNoKey, 0},
    {"NothingWaits", "", true, kNoKey, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, DecodeKeyTest, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             // Names each case after its row instead of its index, so adding a row
                             // does not rename the others.
                             return std::string(info.param.name);
                         });

// ---- a whole byte string ---------------------------------------------------------

// The keys of `bytes`, decoded as a keyboard does once the input has ended.
std::vector<Key> decodeAll(std::string_view bytes) {
    std::vector<Key> keys;
    while (!bytes.empty()) {
        // With false nothing may wait, so each call has to consume at least one byte, and the loop
        // ends.
        const DecodedKey decoded = decodeKey(bytes, false);
        // A count of 0 would loop forever, and one beyond the size would make remove_prefix
        // undefined.
        if (decoded.consumed == 0 || decoded.consumed > bytes.size()) {
            // ADD_FAILURE, unlike an ASSERT, can be used in a function that returns a value.
            ADD_FAILURE() << "decodeKey consumed " << decoded.consumed << " of " << bytes.size();
            break;
        }
        // A dropped sequence adds no key, but its bytes are still removed below.
        if (!decoded.key.empty()) keys.push_back(decoded.key);
        bytes.remove_prefix(decoded.consumed);
    }
    return keys;
}

struct StreamCase {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
};

class DecodeStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(DecodeStreamTest, GivesKeysInOrder) {
    EXPECT_EQ(decodeAll(GetParam().bytes), GetParam().keys);
}

// In CutShortSequenceThenKey the first call drops the 4 bytes ESC [ 1 2, then "\r" gives Enter and
// "z" itself. In ReportsDoNotLeak the "`!!" after ESC [ M belongs to the report, so it must not
// come out as three keys.
const StreamCase kStreamCases[] = {
    {"TypedLine", "ab\r\n", {"a", "b", kEnterKey, kEnterKey}},
    {"EscThenLetterIsTwoKeys", "\x1bx", {kEscapeKey, "x"}},
    {"EscThenArrow", "\x1b\x1b[A", {kEscapeKey, kUpKey}},
    {"CursorKeysBothForms", "\x1b[A\x1bOB\x1b[C\x1bOD", {kUpKey, kDownKey, kRightKey, kLeftKey}},
    {"NulsDropped", "\0y\0\0n"s, {"y", "n"}},
    {"EditingKeysDoNotLeak", "\x1b[1~\x1b[3~\x1b[15~q", {kHomeKey, kDeleteKey, kF5Key, "q"}},
    {"ReportsDoNotLeak", "a\x1b[<35;80;24M\x1b[I\x1b[M`!!\x1b[2Jb", {"a", "b"}},
    {"OverlongCsiDoesNotLeak", kOverlongCsi + "~\r", {kEnterKey}},
    {"CutShortSequenceThenKey", "\x1b[12\rz", {kEnterKey, "z"}},
    {"UnfinishedAtEnd", "y\x1b[1;", {"y"}},
    {"EscAtEnd", "n\x1b", {"n", kEscapeKey}},
    {"BackspacesAndDelete", "x\b\x7f\x1b[3~", {"x", kBackspaceKey, kBackspaceKey, kDeleteKey}},
    {"Utf8Letters", "\xc3\xa9t\xc3\xa9\r", {"\xc3\xa9", "t", "\xc3\xa9", kEnterKey}},
    {"BrokenCharacterIsBytes", "\xc3x\xa9\xe2\x96", {"\xc3", "x", "\xa9", "\xe2", "\x96"}},
};

INSTANTIATE_TEST_SUITE_P(Streams, DecodeStreamTest, testing::ValuesIn(kStreamCases),
                         [](const testing::TestParamInfo<StreamCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- properties over many inputs -------------------------------------------------

// Alone, every other byte is its own key; the lead bytes of UTF-8 characters of
// several bytes (0xC2 to 0xF4) wait for the rest while more may follow.
TEST(DecodeKeyTest, EveryOtherByteIsItsOwnKey) {
    // Starts at 1 because a NUL is dropped and gives no key.
    for (int b = 1; b <= 255; ++b) {
        // These bytes have named keys or, for 27, may begin a sequence; the table covers them.
        if (b == '\r' || b == '\n' || b == 8 || b == 127 || b == 27) continue;
        const std::string bytes(1, static_cast<char>(b));
        const DecodedKey atEnd = decodeKey(bytes, false);
        EXPECT_EQ(atEnd.key, bytes) << "byte " << b;
        EXPECT_EQ(atEnd.consumed, 1u) << "byte " << b;
        // 0xC0 and 0xC1 could begin only overlong forms, and bytes from 0xF5 up only values past
        // the last code point, so those are keys at once.
        const bool leads = b >= 0xC2 && b <= 0xF4;
        const DecodedKey waiting = decodeKey(bytes, true);
        EXPECT_EQ(waiting.key, leads ? kNoKey : bytes) << "byte " << b;
        EXPECT_EQ(waiting.consumed, leads ? 0u : 1u) << "byte " << b;
    }
}

// Every character of code page 437's glyphs beyond ASCII, typed in UTF-8, is one key
// however its bytes are split between reads.
TEST(DecodeKeyTest, ACharacterIsOneKeyHoweverItArrives) {
    for (const std::string character :
         {"\xc3\xa9", "\xe2\x96\x91", "\xc2\xb0", "\xf0\x9f\x98\x80"}) {
        // Stops short of the full size, so each cut is unfinished: the three-byte character is cut
        // after 1 and after 2 bytes.
        for (std::size_t length = 1; length < character.size(); ++length) {
            EXPECT_EQ(decodeKey(character.substr(0, length), true).consumed, 0u)
                << testing::PrintToString(character) << " cut after " << length;
        }
        // The added "a" shows that decoding stops at the character's end even though more bytes
        // are there.
        const DecodedKey whole = decodeKey(character + "a", true);
        EXPECT_EQ(whole.key, character);
        EXPECT_EQ(whole.consumed, character.size());
    }
}

// However a key's sequence is split between reads, its start never comes out as keys:
// it waits while more may follow, and is dropped whole when nothing more can.
TEST(DecodeKeyTest, PrefixOfSequenceWaitsOrIsDroppedWhole) {
    // Some prefixes look complete but are not: ESC [ M still lacks its three report bytes, and the
    // second "[" of ESC [ [ B does not end the sequence.
    const std::string sequences[] = {"\x1b[A",  "\x1bOD",    "\x1b[1;5C",       "\x1b[24~",
                                     "\x1b[[B", "\x1b[M !!", "\x1b[<0;120;40M", "\x1bO5A"};
    for (const std::string& sequence : sequences) {
        // Starts at 2 because a prefix of 1 is a lone ESC, which at the end of input is Escape and
        // not dropped.
        for (std::size_t length = 2; length < sequence.size(); ++length) {
            const std::string prefix = sequence.substr(0, length);
            const DecodedKey waiting = decodeKey(prefix, true);
            EXPECT_EQ(waiting.consumed, 0u) << testing::PrintToString(prefix);
            EXPECT_EQ(waiting.key, kNoKey) << testing::PrintToString(prefix);
            const DecodedKey atEnd = decodeKey(prefix, false);
            // The whole prefix must go in one call; a smaller count would let its tail come out as
            // letters.
            EXPECT_EQ(atEnd.consumed, length) << testing::PrintToString(prefix);
            EXPECT_EQ(atEnd.key, kNoKey) << testing::PrintToString(prefix);
        }
    }
}

// The bound on a sequence's length: a CSI waits for its final byte only while it is
// shorter than 32 bytes.
TEST(DecodeKeyTest, UnfinishedCsiStopsWaitingAt32Bytes) {
    const std::string shortCsi = "\x1b[" + std::string(29, '1');  // 31 bytes
    EXPECT_EQ(decodeKey(shortCsi, true).consumed, 0u);
    const std::string longCsi = shortCsi + "1";  // 32 bytes
    // More may still follow here, so it is the length alone that ends the wait, not the end of
    // input.
    const DecodedKey decoded = decodeKey(longCsi, true);
    EXPECT_EQ(decoded.key, kNoKey);
    EXPECT_EQ(decoded.consumed, longCsi.size());
}

}  // namespace
