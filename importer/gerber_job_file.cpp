/*
 * Walks through JSON text by recursive descent, a character at a time, and keeps the strings that
 * lie at one of three places. JobReader::value calls itself for what objects and arrays hold, with
 * place_ following the keys on the way down, and keep compares that place with the wanted ones. A
 * problem is thrown as a JobProblem from whatever depth it is met at, and readGerberJob turns it
 * into the returned text. What was read before the problem stays in the job, so the text has to be
 * looked at first.
 */
#include "importer/gerber_job_file.h"

#include <initializer_list>
#include <string_view>

namespace {

// A job file nests a few levels and its strings are names; more than this is no job file.
constexpr int kDeepest = 64;
constexpr std::size_t kLongestString = 1 << 16;

struct JobProblem {
    std::string text;
};

// Where a value lies: the keys of the objects and the entries of the arrays around it.
struct JobPlace {
    std::vector<std::string> keys;  // an array's entry is ""
};

class JobReader {
  public:
    JobReader(std::istream& in, GerberJob& job) : in_(in), job_(job) {}

    void readAll() {
        skipBlanks();
        value(0);
        skipBlanks();
        if (in_.peek() != std::char_traits<char>::eof()) fault("nothing after the job's object");
    }

  private:
    [[noreturn]] void fault(const std::string& what) {
        throw JobProblem{"line " + std::to_string(line_) + ": " + what};
    }

    // Characters are consumed here and nowhere else, which keeps line_ right. The other methods
    // peek, and a peeked line end is not counted yet.
    int next() {
        const int c = in_.get();
        if (c == '\n') ++line_;
        return c;
    }

    void skipBlanks() {
        for (;;) {
            const int c = in_.peek();
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return;
            next();
        }
    }

    // Peeks without consuming, for use in a fault's text. A character that does not print is given
    // by its number, so a tab reads "a byte 9".
    std::string seen() {
        const int c = in_.peek();
        if (c == std::char_traits<char>::eof()) return "the end of the file";
        if (c < ' ' || c > '~') return "a byte " + std::to_string(c);
        return "\"" + std::string(1, static_cast<char>(c)) + "\"";
    }

    void expect(char wanted, const char* what) {
        skipBlanks();
        if (in_.peek() != wanted) fault(std::string(what) + ", not " + seen());
        next();
    }

    static void appendUtf8(std::string& text, unsigned code) {
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::string string() {
        expect('"', "a string in \"\"");
        std::string text;
        for (;;) {
            const int c = next();
            if (c == std::char_traits<char>::eof()) fault("a string without its closing \"");
            if (c == '"') return text;
            if (c == '\n') fault("a line end inside a string");
            if (text.size() == kLongestString) fault("a string of more than 65536 characters");
            if (c != '\\') {
                text += static_cast<char>(c);
                continue;
            }
            const int escaped = next();
            switch (escaped) {
                case '"': case '\\': case '/': text += static_cast<char>(escaped); break;
                case 'b': text += '\b'; break;
                case 'f': text += '\f'; break;
                case 'n': text += '\n'; break;
                case 'r': text += '\r'; break;
                case 't': text += '\t'; break;
                case 'u': {
                    unsigned code = 0;
                    for (int n = 0; n < 4; ++n) {
                        // The end of the file is no digit either, so a text that breaks off here
                        // ends in the fault below. The digits 00e9 build up as 0, 0, 14, 233.
                        const int h = next();
                        const int digit = h >= '0' && h <= '9'   ? h - '0'
                                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                                 : -1;
                        if (digit < 0) fault("\\u and four hexadecimal digits in a string");
                        code = code * 16 + static_cast<unsigned>(digit);
                    }
                    appendUtf8(text, code);
                    break;
                }
                default:
                    fault("an escape in a string that is none of \\\" \\\\ \\/ \\b \\f \\n \\r "
                          "\\t \\u");
            }
        }
    }

    // A number, true, false or null: passed over, the job's names are strings.
    void word() {
        // An empty run has to be a fault: this is how a "}" or the end of the file in place of a
        // value is noticed.
        bool any = false;
        for (;;) {
            const int c = in_.peek();
            const bool part = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' ||
                              c == '+' || c == '.' || c == 'E';
            if (!part) break;
            next();
            any = true;
        }
        if (!any) fault("a value, not " + seen());
    }

    // The whole place must match, length included, so a Path one object deeper in an entry of
    // FilesAttributes is not taken for the entry's own.
    bool at(std::initializer_list<std::string_view> path) const {
        if (place_.keys.size() != path.size()) return false;
        std::size_t n = 0;
        for (const std::string_view key : path) {
            if (place_.keys[n++] != key) return false;
        }
        return true;
    }

    void keep(std::string text) {
        if (at({"GeneralSpecs", "ProjectId", "Name"})) job_.projectName = std::move(text);
        if (at({"FilesAttributes", "", "Path"})) job_.files.back().path = std::move(text);
        if (at({"FilesAttributes", "", "FileFunction"}))
            job_.files.back().fileFunction = std::move(text);
    }

    // The outermost value has depth 0 and each object or array around a value adds one, so the
    // limit bounds the recursion and the stack it uses.
    void value(int depth) {
        if (depth > kDeepest) fault("values nested more than 64 deep");
        skipBlanks();
        const int c = in_.peek();
        if (c == '{') {
            next();
            skipBlanks();
            if (in_.peek() == '}') {
                next();
                return;
            }
            for (;;) {
                skipBlanks();
                // The key stays in place_ just while its value is read. Push and pop must remain
                // in pairs, or later strings would be compared with a wrong place. A fault skips
                // the pop, which does no harm as the reader ends with it.
                place_.keys.push_back(string());
                expect(':', "a \":\" after a key");
                value(depth + 1);
                place_.keys.pop_back();
                skipBlanks();
                if (in_.peek() == '}') {
                    next();
                    return;
                }
                expect(',', "a \",\" or \"}\" after a value");
            }
        }
        if (c == '[') {
            next();
            skipBlanks();
            if (in_.peek() == ']') {
                next();
                return;
            }
            for (;;) {
                // Asked before the entry's "" is pushed, since that changes the place. The layer
                // is then added before its value is read, so that keep finds it at the back of the
                // list.
                const bool layer = at({"FilesAttributes"});
                place_.keys.emplace_back();
                if (layer) job_.files.emplace_back();
                value(depth + 1);
                // Checked once the entry is complete, because its keys may come in any order. An
                // entry that is no object, or whose Path is "", fails here too.
                if (layer && job_.files.back().path.empty())
                    fault("an entry of FilesAttributes without its Path");
                place_.keys.pop_back();
                skipBlanks();
                if (in_.peek() == ']') {
                    next();
                    return;
                }
                expect(',', "a \",\" or \"]\" after a value");
            }
        }
        if (c == '"') {
            // Just values reach keep; the keys of an object are read by string() directly.
            keep(string());
            return;
        }
        word();
    }

    std::istream& in_;
    GerberJob& job_;
    JobPlace place_;
    long line_ = 1;
};

}  // namespace

std::string readGerberJob(std::istream& in, GerberJob& job) {
    // Cleared first, so that nothing of an earlier job is mixed with this one.
    job = GerberJob{};
    try {
        JobReader(in, job).readAll();
    } catch (const JobProblem& problem) {
        return problem.text;
    }
    // A failed read looks like the end of the file to peek, so after a complete job the two are
    // told apart here.
    if (in.bad()) return "the file cannot be read";
    return {};
}
