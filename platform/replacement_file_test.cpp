#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/error_report.h"
#include "platform/terminal.h"
#include "tests/support/temp_folder.h"

namespace {

// Names of the files in `folder`, to see that no temporary is left behind.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child process and gives its exit status; for limits and user
// changes that must not touch the test process.
int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(ReplacementFileTest, CommitReplacesTheFileWithCrLfLines) {
    const TempFolder folder;
    const std::string target = folder.write("ktx.inf", "old contents\r\n");
    ::chmod(target.c_str(), 0640);
    ReplacementFile file = beginReplacement(target, "saving");
    writeLine(file, " 1 ");
    writeLine(file, "");
    writeLine(file, "PCB FILE 4");
    EXPECT_EQ(folder.read("ktx.inf"), "old contents\r\n");  // nothing lands before the commit
    commitReplacement(file);
    EXPECT_EQ(folder.read("ktx.inf"), " 1 \r\n\r\nPCB FILE 4\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"ktx.inf"});
}

TEST(ReplacementFileTest, LargeFilesAreWrittenWhole) {
    const TempFolder folder;
    ReplacementFile file = beginReplacement(folder.file("board.pcb"), "translating");
    const std::string line(98, 'x');
    for (int n = 0; n < 10000; ++n)
        writeLine(file, line);
    commitReplacement(file);
    EXPECT_EQ(std::filesystem::file_size(folder.file("board.pcb")), 10000u * 100u);
}

TEST(ReplacementFileTest, AnEndWithoutCommitLeavesTheEarlierFile) {
    const TempFolder folder;
    folder.write("board.pcb", "good board\r\n");
    {
        ReplacementFile file = beginReplacement(folder.file("board.pcb"), "translating");
        writeLine(file, std::string(100000, 'x'));  // written to the temporary already
    }
    EXPECT_EQ(folder.read("board.pcb"), "good board\r\n");
    EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"board.pcb"});
}

TEST(ReplacementFileTest, MissingFolderIsReportedWithTheTargetName) {
    const TempFolder folder;
    const std::string target = folder.file("no-such-folder/board.pcb");
    try {
        beginReplacement(target, "creating the PCB file");
        FAIL() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kCannotOpen);
        EXPECT_EQ(error.subject, target);
        EXPECT_EQ(error.reason, "No such file or directory");
        EXPECT_EQ(error.step, "creating the PCB file");
    }
}

TEST(ReplacementFileTest, AFolderWithoutWritePermissionKeepsTheFile) {
    const TempFolder folder;
    const std::string target = folder.write("ktx.inf", "apertures\r\n");
    ::chmod(folder.path.c_str(), 0555);
    // Root writes anywhere; the child gives up root so the permission counts.
    const int status = inChild([&] {
        if (::geteuid() == 0 && ::setuid(65534) != 0) return 3;
        try {
            ReplacementFile file = beginReplacement(target, "saving");
            writeLine(file, "new");
            commitReplacement(file);
        } catch (const FatalError& error) {
            return error.code == ErrorCode::kCannotOpen && error.reason == "Permission denied" ? 0
                                                                                               : 2;
        }
        return 1;
    });
    ::chmod(folder.path.c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(folder.read("ktx.inf"), "apertures\r\n");
    EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"ktx.inf"});
}

// A small file is written at the commit, a large one by the background writer while
// it grows: a write failing in either way keeps the earlier file.
TEST(ReplacementFileTest, AWriteFailingPartWayKeepsTheFile) {
    struct Case {
        int lines;
        rlim_t limit;
    };
    for (const Case c : {Case{1000, 4096}, Case{200000, 4 * 1024 * 1024}}) {
        const TempFolder folder;
        const std::string target = folder.write("board.pcb", "good board\r\n");
        const int status = inChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c.limit, c.limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                ReplacementFile file = beginReplacement(target, "translating");
                for (int n = 0; n < c.lines; ++n)
                    writeLine(file, std::string(100, 'x'));
                commitReplacement(file);
            } catch (const FatalError& error) {
                return error.code == ErrorCode::kCannotWrite && error.subject == target &&
                               error.reason == "File too large"
                           ? 0
                           : 2;
            }
            return 1;
        });
        EXPECT_EQ(status, 0) << c.lines;
        EXPECT_EQ(folder.read("board.pcb"), "good board\r\n");
        EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"board.pcb"});
    }
}

// A file of many megabytes goes out through the background writer piece by piece: the
// pieces land in order, and a replacement given up part way leaves nothing behind.
TEST(ReplacementFileTest, ALargeFileIsWrittenWholeAndInOrder) {
    const TempFolder folder;
    const std::string target = folder.write("board.pcb", "good board\r\n");
    std::string expected;
    const auto writeBoard = [&](ReplacementFile& file) {
        expected.clear();
        for (int n = 0; n < 400000; ++n) {
            const std::string line = "FT " + std::to_string(n) + std::string(n % 37, '.');
            writeLine(file, line);
            expected += line + "\r\n";
        }
    };
    ReplacementFile file = beginReplacement(target, "translating");
    writeBoard(file);
    ASSERT_GT(expected.size(), BackgroundWriter::kSyncPiece);
    commitReplacement(file);
    EXPECT_TRUE(folder.read("board.pcb") == expected);

    {
        const std::string written = expected;
        ReplacementFile other = beginReplacement(target, "translating");
        writeBoard(other);
        // Given up before the commit: the writer stops, the temporary goes.
        expected = written;
    }
    EXPECT_TRUE(folder.read("board.pcb") == expected);
    EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"board.pcb"});
}

// Ctrl-C, SIGTERM or SIGHUP in the middle of a large PCB file end the program as the
// signal would, and take the temporary with them; the earlier file stays.
TEST(ReplacementFileTest, AnEndingSignalLeavesNoTemporaryBehind) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        const TempFolder folder;
        const std::string target = folder.write("board.pcb", "good board\r\n");
        const int status = inChild([&] {
            Terminal terminal;
            startTerminal(terminal, -1, -1);  // no terminal: the signal handlers alone
            ReplacementFile file = beginReplacement(target, "translating");
            for (int n = 0; n < 40000; ++n)
                writeLine(file, std::string(100, 'x'));  // past the first pieces
            ::raise(signalNumber);
            return 0;
        });
        EXPECT_EQ(status, 100 + signalNumber);
        EXPECT_EQ(folder.read("board.pcb"), "good board\r\n");
        EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"board.pcb"}) << signalNumber;
    }
}

TEST(ReplacementFileTest, ALinkStaysALinkAndItsFileIsReplaced) {
    const TempFolder folder;
    std::filesystem::create_directory(folder.file("shared"));
    folder.write("shared/ktx.inf", "old\r\n");
    std::filesystem::create_symlink("shared/ktx.inf", folder.file("ktx.inf"));
    ReplacementFile file = beginReplacement(folder.file("ktx.inf"), "saving");
    writeLine(file, "new");
    commitReplacement(file);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("ktx.inf")));
    EXPECT_EQ(folder.read("shared/ktx.inf"), "new\r\n");
    EXPECT_EQ(namesIn(folder.file("shared")), std::vector<std::string>{"ktx.inf"});
}

// A device node or a FIFO named as the output, directly or through a link, is never
// replaced: the report names it and the node stays what it was.
TEST(ReplacementFileTest, OnlyARegularFileIsReplaced) {
    const TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("fifo", folder.file("fifo-link"));
    // As root a null device of the folder's own stands in for /dev/null; otherwise a
    // link to the system's, which a user cannot replace either way.
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod(folder.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    } else {
        std::filesystem::create_symlink("/dev/null", folder.file("null"));
    }
    std::filesystem::create_symlink("null", folder.file("null-link"));
    for (const char* name : {"fifo", "fifo-link", "null", "null-link"}) {
        try {
            ReplacementFile file = beginReplacement(folder.file(name), "writing the PCB file");
            writeLine(file, "FT");
            commitReplacement(file);
            ADD_FAILURE() << name << " was replaced";
        } catch (const FatalError& error) {
            EXPECT_EQ(errorReportLine("ktx", error),
                      "ktx: error 1: cannot open \"" + folder.file(name) +
                          "\": not a regular file (writing the PCB file)");
        }
    }
    EXPECT_TRUE(std::filesystem::is_fifo(folder.file("fifo")));
    EXPECT_TRUE(std::filesystem::is_character_file(folder.file("null")));
    EXPECT_EQ(namesIn(folder.path),
              (std::vector<std::string>{"fifo", "fifo-link", "null", "null-link"}));
}

}  // namespace

namespace {

// Two files committed as one; `breakSecond` spoils the second between its writing and
// the commit.
void commitTwo(const TempFolder& folder, const std::function<void(ReplacementFile&)>& breakSecond) {
    ReplacementFile first = beginReplacement(folder.file("layer.274"), "writing the flat file");
    ReplacementFile second = beginReplacement(folder.file("layer.apt"), "writing the list");
    writeLine(first, "new flat file");
    writeLine(second, "new list");
    breakSecond(second);
    ReplacementFile* const both[] = {&first, &second};
    commitReplacements(both);
}

}  // namespace

TEST(ReplacementFileTest, FilesCommittedTogetherAreAllReplaced) {
    const TempFolder folder;
    folder.write("layer.274", "earlier flat file");
    commitTwo(folder, [](ReplacementFile&) {});
    EXPECT_EQ(folder.read("layer.274"), "new flat file\r\n");
    EXPECT_EQ(folder.read("layer.apt"), "new list\r\n");
    EXPECT_EQ(namesIn(folder.path), (std::vector<std::string>{"layer.274", "layer.apt"}));
}

// The second cannot be written whole (the disk is full): the first is not renamed.
TEST(ReplacementFileTest, AFileThatCannotBeWrittenKeepsTheOthersEarlierFiles) {
    const TempFolder folder;
    folder.write("layer.274", "earlier flat file");
    folder.write("layer.apt", "earlier list");
    const int status = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            commitTwo(folder, [](ReplacementFile& second) {
                for (int n = 0; n < 100; ++n)
                    writeLine(second, std::string(100, 'x'));
            });
        } catch (const FatalError& error) {
            return error.code == ErrorCode::kCannotWrite &&
                           error.subject == folder.file("layer.apt") &&
                           error.reason == "File too large"
                       ? 0
                       : 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(folder.read("layer.274"), "earlier flat file");
    EXPECT_EQ(folder.read("layer.apt"), "earlier list");
    EXPECT_EQ(namesIn(folder.path), (std::vector<std::string>{"layer.274", "layer.apt"}));
}

// The second's rename fails after the first was renamed (its temporary is gone): the
// first target gets its earlier file back, or goes when it had none.
TEST(ReplacementFileTest, ARenameThatFailsPutsTheEarlierTargetsBack) {
    for (const bool firstExisted : {true, false}) {
        const TempFolder folder;
        if (firstExisted) folder.write("layer.274", "earlier flat file");
        folder.write("layer.apt", "earlier list");
        const std::vector<std::string> before = namesIn(folder.path);
        try {
            commitTwo(folder, [](ReplacementFile& second) {
                ::unlink(second.temporaryPath.c_str());
            });
            ADD_FAILURE() << "the commit went through";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.code, ErrorCode::kCannotWrite);
            EXPECT_EQ(error.subject, folder.file("layer.apt"));
            EXPECT_EQ(error.reason, "No such file or directory");
        }
        if (firstExisted) {
            EXPECT_EQ(folder.read("layer.274"), "earlier flat file");
        }
        EXPECT_EQ(folder.read("layer.apt"), "earlier list");
        EXPECT_EQ(namesIn(folder.path), before) << firstExisted;
    }
}
