/*
 * Gives job texts to readGerberJob through string streams and checks the kept values or the
 * problem it returns. One test reads a whole job, one puts the wanted keys in the wrong places,
 * and one runs through a table of broken texts. The problems are compared word for word, line
 * number included, so a change to a message in the reader needs the same change here.
 */
#include "importer/gerber_job_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A job as a CAD program writes it, with what kxd passes over around what it keeps.
const std::string kJob = R"({
  "Header": {
    "GenerationSoftware": {"Vendor": "Demo CAD", "Application": "pcb", "Version": "2.1"},
    "CreationDate": "2024-05-06T09:30:00+02:00"
  },
  "GeneralSpecs": {
    "ProjectId": {"Name": "demo \"rev\" \u00e9", "GUID": "64656d6f", "Revision": "1"},
    "Size": {"X": 60.0, "Y": 28.0},
    "LayerNumber": 2,
    "BoardThickness": 1.6,
    "Finish": "None"
  },
  "DesignRules": [{"Layers": "Outer", "PadToPad": 0.2, "TrackToTrack": 0.2}],
  "FilesAttributes": [
    {"Path": "demo-F_Cu.gbr", "FileFunction": "Copper,L1,Top", "FilePolarity": "Positive"},
    {"Path": "gerbers/demo-B_Cu.gbr", "FileFunction": "Copper,L2,Bot", "FilePolarity": "Positive"},
    {"Path": "demo-notes.gbr", "FilePolarity": "Positive"}
  ],
  "MaterialStackup": [{"Type": "Legend", "Name": "Top Silk Screen"}, {"Thickness": 0.01, "Name": null}],
  "Empty": {}, "None": [], "Yes": true, "No": false
}
)";

TEST(GerberJobFileTest, ReadsTheProjectsNameAndEachFilesPathAndFunction) {
    std::istringstream in(kJob);
    GerberJob job;
    ASSERT_EQ(readGerberJob(in, job), "");
    EXPECT_EQ(job.projectName, "demo \"rev\" \xc3\xa9");
    ASSERT_EQ(job.files.size(), 3U);
    EXPECT_EQ(job.files[0].path, "demo-F_Cu.gbr");
    EXPECT_EQ(job.files[0].fileFunction, "Copper,L1,Top");
    EXPECT_EQ(job.files[1].path, "gerbers/demo-B_Cu.gbr");
    EXPECT_EQ(job.files[1].fileFunction, "Copper,L2,Bot");
    EXPECT_EQ(job.files[2].path, "demo-notes.gbr");
    // An entry may go without its FileFunction; a missing Path would be a problem.
    EXPECT_EQ(job.files[2].fileFunction, "");
}

TEST(GerberJobFileTest, KeysOfTheSameNameElsewhereAreNotTaken) {
    std::istringstream in(R"({"Name": "not this", "Header": {"ProjectId": {"Name": "nor this"}},
        "Other": [{"Path": "x.gbr", "FileFunction": "Legend,Top"}],
        "FilesAttributes": [{"Path": "a.gbr", "More": {"Path": "b.gbr"}}]})");
    GerberJob job;
    ASSERT_EQ(readGerberJob(in, job), "");
    // Both Names have the right key at the wrong place, one too far out and one under Header.
    EXPECT_EQ(job.projectName, "");
    // The entry of Other looks like a layer but lies under another key, so it adds none. The inner
    // "b.gbr" must not replace "a.gbr".
    ASSERT_EQ(job.files.size(), 1U);
    EXPECT_EQ(job.files[0].path, "a.gbr");
}

TEST(GerberJobFileTest, ATextThatIsNoJobIsReportedAtItsLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\n\"a\": 1\n\"b\": 2}", "line 3: a \",\" or \"}\" after a value, not \"\"\""},
        {"{\"a\" 1}", "line 1: a \":\" after a key, not \"1\""},
        {"{\"a\": [1, 2}", "line 1: a \",\" or \"]\" after a value, not \"}\""},
        {"{\"a\": \"open", "line 1: a string without its closing \""},
        {"{\"a\": \"\\q\"}",
         "line 1: an escape in a string that is none of \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u"},
        {"{\"a\": }", "line 1: a value, not \"}\""},
        {"{} {}", "line 1: nothing after the job's object"},
        {"", "line 1: a value, not the end of the file"},
        {"{\"FilesAttributes\": [{\"FileFunction\": \"Copper,L1,Top\"}]}",
         "line 1: an entry of FilesAttributes without its Path"},
        {std::string(70, '[') + std::string(70, ']'), "line 1: values nested more than 64 deep"},
    };
    for (const auto& [text, problem] : cases) {
        std::istringstream in(text);
        GerberJob job;
        EXPECT_EQ(readGerberJob(in, job), problem) << text;
    }
}

}  // namespace
