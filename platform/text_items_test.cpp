#include "platform/text_items.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/error_report.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_items_fixture.h"

namespace {

enum class Kind { kNumber, kText };

// Reads items of the given kinds until the input ends; "<end>" marks the end.
std::vector<std::string> readAll(std::string text, std::vector<Kind> kinds) {
    TextItemReader reader = textItemsFrom(std::move(text));
    std::vector<std::string> items;
    // The bound stops a reader that fails to report its end; the result then lacks "<end>" and the
    // comparison fails instead of hanging.
    for (std::size_t n = 0; n < 64; ++n) {
        // Reads past the list take numbers, so {} reads numbers throughout and {T} makes just the
        // first item a text.
        const Kind kind = n < kinds.size() ? kinds[n] : Kind::kNumber;
        const std::optional<std::string> item =
            kind == Kind::kText ? readTextItem(reader) : readNumberItem(reader);
        if (!item) {
            items.push_back("<end>");
            break;
        }
        items.push_back(*item);
    }
    return items;
}

using Items = std::vector<std::string>;
constexpr Kind N = Kind::kNumber;
constexpr Kind T = Kind::kText;

TEST(TextItemsTest, NumberItemsEndAtCommaBlankOrLineEnd) {
    EXPECT_EQ(readAll("1,2,3", {}), (Items{"1", "2", "3", "<end>"}));
    EXPECT_EQ(readAll("1 2\n3\r\n4\r5", {}), (Items{"1", "2", "3", "4", "5", "<end>"}));
    // The blanks after 7 and the comma count as one terminator; taken separately they would give
    // an empty item before 8.
    EXPECT_EQ(readAll("  7  ,8\r\n", {}), (Items{"7", "8", "<end>"}));
    // One terminator is consumed, so a second comma or line end is an empty item.
    EXPECT_EQ(readAll("1,,3", {}), (Items{"1", "", "3", "<end>"}));
    EXPECT_EQ(readAll("1\r\n\r\n3", {}), (Items{"1", "", "3", "<end>"}));
    EXPECT_EQ(readAll("1 ,\n3", {}), (Items{"1", "", "3", "<end>"}));
    // A terminator at the very end begins no further item.
    EXPECT_EQ(readAll("1,", {}), (Items{"1", "<end>"}));
    EXPECT_EQ(readAll("", {}), (Items{"<end>"}));
    EXPECT_EQ(readAll("   ", {}), (Items{"<end>"}));
}

TEST(TextItemsTest, TextItemsAndQuotes) {
    EXPECT_EQ(readAll("\"Board, rev A\",5", {T}), (Items{"Board, rev A", "5", "<end>"}));
    EXPECT_EQ(readAll("\"Quoted\"  \r\n5", {T}), (Items{"Quoted", "5", "<end>"}));
    // Unquoted, the title stops at the comma and the rest is the next item.
    EXPECT_EQ(readAll("Board, 350\n", {T}), (Items{"Board", "350", "<end>"}));
    // A text item keeps its inner and trailing blanks, where a number item would end at the first
    // one.
    EXPECT_EQ(readAll("Two words  ,1", {T}), (Items{"Two words  ", "1", "<end>"}));
    EXPECT_EQ(readAll(",x", {T, T}), (Items{"", "x", "<end>"}));
    EXPECT_EQ(readAll("\"\",9", {T}), (Items{"", "9", "<end>"}));
    EXPECT_EQ(readAll("\"never closed", {T}), (Items{"never closed", "<end>"}));
}

TEST(TextItemsTest, ItemsAreCutAt255Characters) {
    const std::string long_text(300, 'a');
    // The cut consumes no terminator: 300 characters give 255, then the remaining 45 up to the
    // comma.
    EXPECT_EQ(readAll(long_text + ",1", {T, T}),
              (Items{std::string(255, 'a'), std::string(45, 'a'), "1", "<end>"}));
    // The opening quote does not count towards the 255. The remainder no longer starts with a
    // quote, so the closing one is kept as an ordinary character.
    EXPECT_EQ(readAll("\"" + long_text + "\"", {T, T}),
              (Items{std::string(255, 'a'), std::string(45, 'a') + "\"", "<end>"}));
    // A number item is cut the same way, so a file without separators stays bounded.
    const Items numbers = readAll(std::string(600, '7'), {});
    EXPECT_EQ(numbers,
              (Items{std::string(255, '7'), std::string(255, '7'), std::string(90, '7'), "<end>"}));
}

TEST(TextItemsTest, StreamsAFileAcrossItsBuffer) {
    const TempFolder folder;
    // After 4090 blanks, 12345 fills offsets 4090 to 4094, the comma is at 4095 and 678 starts at
    // 4096, so the items lie on both sides of a 4096-byte boundary.
    const std::string path = folder.write("many.inf", std::string(4090, ' ') + "12345,678\r\n9");
    TextItemReader reader = openTextItems(path, "reading");
    EXPECT_EQ(readNumberItem(reader), "12345");
    EXPECT_EQ(readNumberItem(reader), "678");
    EXPECT_EQ(readNumberItem(reader), "9");
    EXPECT_EQ(readNumberItem(reader), std::nullopt);
}

TEST(TextItemsTest, MissingFileAndDirectoryAreReported) {
    const TempFolder folder;
    try {
        openTextItems(folder.path + "/none.inf", "loading the settings");
        FAIL() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kCannotOpen);
        EXPECT_EQ(error.subject, folder.path + "/none.inf");
        EXPECT_EQ(error.reason, "No such file or directory");
        EXPECT_EQ(error.step, "loading the settings");
    }
    // Opening a directory succeeds and the first read fails, so this call stands outside the try
    // block.
    TextItemReader reader = openTextItems(folder.path, "loading the settings");
    try {
        (void)readNumberItem(reader);
        FAIL() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kCannotRead);
        EXPECT_EQ(error.reason, "Is a directory");
    }
}

// kxd starts a D-code file or "ktx.inf" that is not there from zeros; any other reason
// a file cannot be opened stops it as it stops every program.
TEST(TextItemsTest, AFileThatIsNotThereCanBeNothing) {
    const TempFolder folder;
    EXPECT_EQ(openTextItemsIfThere(folder.path + "/none.inf", "keeping"), std::nullopt);
    const std::string path = folder.write("some.inf", "7,8");
    std::optional<TextItemReader> reader = openTextItemsIfThere(path, "keeping");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->step, "keeping");
    EXPECT_EQ(readNumberItem(*reader), "7");
    EXPECT_EQ(readNumberItem(*reader), "8");
    try {
        (void)openTextItemsIfThere(path + "/inside.inf", "keeping");
        FAIL() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kCannotOpen);
        EXPECT_EQ(error.subject, path + "/inside.inf");
        EXPECT_EQ(error.reason, "Not a directory");
        EXPECT_EQ(error.step, "keeping");
    }
}

}  // namespace
