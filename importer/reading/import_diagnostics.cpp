/*
 * Turns faults and warnings into report lines and decides which of them stop the reading. passOver
 * either throws through fail or goes on to warn, which prints the first warning of a kind and only
 * counts the later ones in the Diagnostics it is given. reportRepeatedWarnings prints from those
 * counts, so it belongs after the last warning.
 */
#include "importer/reading/import_diagnostics.h"

namespace {

constexpr std::size_t kShownLength = 60;

std::string placeText(const Diagnostics& diagnostics, SourcePlace place) {
    return "kxd: " + diagnostics.fileName + ":" + std::to_string(place.line) + ":" +
           std::to_string(place.column) + ": ";
}

std::string withCommand(const std::string& message, std::string_view command) {
    if (command.empty()) return shownText(message);
    return shownText(message) + " in " + shownCommand(command);
}

}  // namespace

std::string shownText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char byte : text) {
        // Where char is signed, a byte from 0x80 up would be negative and index kHex out of range;
        // byte 0x1B gives digits 1 and 11, shown as \x1B.
        const auto c = static_cast<unsigned char>(byte);
        if (c < 32 || c >= 127) {
            shown += "\\x";
            shown += kHex[c >> 4];
            shown += kHex[c & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

std::string shownCommand(std::string_view command) {
    // Cut before escaping, so no escape is split; 60 control bytes still grow to 240 characters.
    std::string shown = shownText(command.substr(0, kShownLength));
    if (command.size() > kShownLength) shown += "...";
    return shown;
}

void fail(const Diagnostics& diagnostics, SourcePlace place, std::string_view command,
          const std::string& message) {
    throw ImportError(placeText(diagnostics, place) + "error: " + withCommand(message, command));
}

void warn(Diagnostics& diagnostics, SourcePlace place, std::string_view command,
          std::string_view kind, const std::string& message) {
    // Returns before counting, so a block read again does not count its warnings twice.
    if (diagnostics.quiet) return;
    ++diagnostics.warnings;
    auto found = diagnostics.warned.find(kind);
    if (found != diagnostics.warned.end()) {
        ++found->second.count;
        return;
    }
    diagnostics.warned.emplace(std::string(kind), Diagnostics::Repeats{1, place});
    if (diagnostics.out != nullptr) {
        *diagnostics.out << placeText(diagnostics, place)
                         << "warning: " << withCommand(message, command) << "\n";
    }
}

void passOver(Diagnostics& diagnostics, SourcePlace place, std::string_view command,
              std::string_view kind, const std::string& message) {
    if (!diagnostics.lenient)
        fail(diagnostics, place, command, message + " (--lenient passes over it)");
    warn(diagnostics, place, command, kind, message + ": passed over");
}

void reportRepeatedWarnings(Diagnostics& diagnostics) {
    for (const auto& [kind, repeats] : diagnostics.warned) {
        // The count includes the warning already printed: 5 gives "4 more", 1 gives no line.
        if (repeats.count < 2 || diagnostics.out == nullptr) continue;
        *diagnostics.out << placeText(diagnostics, repeats.first)
                         << "warning: " << repeats.count - 1 << " more like the one here ("
                         << shownText(kind) << ")\n";
    }
}
