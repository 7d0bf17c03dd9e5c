// The game as a player installs it: the installed tree runs from anywhere on its own data,
// and the desktop files pass the desktop's own checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "../support/RunProgram.h"
#include "../support/TempDir.h"

using namespace lap::test;
namespace fs = std::filesystem;

namespace {
// The source folder is fixed at compile time, so the validators read the files in the source tree
// and not an installed copy.
const fs::path kPackaging = fs::path(LAPLINE_SOURCE_DIR) / "packaging";
}

// Installs the build tree into a temporary prefix, checks which files arrived, then runs a whole
// race with the installed program. The build must be complete beforehand, since the install step
// only copies.
TEST(RunAnywhere, FromTheInstalledTree) {
    TempDir t;
    const fs::path prefix = t.path / "prefix";
    ProgramRun install =
        runProgram(LAPLINE_CMAKE, {"--install", LAPLINE_BUILD_DIR, "--prefix", prefix.string()});
    // Nothing below can hold without the installed files, so the test stops here on failure.
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    for (const char* file :
         {"bin/lapline", "share/lapline/cars.json", "share/lapline/circuits/circuit02.json",
          "share/applications/org.lapline.Lapline.desktop",
          "share/metainfo/org.lapline.Lapline.metainfo.xml",
          "share/icons/hicolor/scalable/apps/org.lapline.Lapline.svg",
          "share/icons/hicolor/16x16/apps/org.lapline.Lapline.png",
          "share/icons/hicolor/512x512/apps/org.lapline.Lapline.png", "share/man/man6/lapline.6"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    EXPECT_FALSE(fs::exists(prefix / "share/lapline/circuits/design"))
        << "the designers' scripts stay behind";

    // From the root folder, with no data folder named: the installed data is the one read.
    ProgramRun race =
        runProgram((prefix / "bin/lapline").string(),
                   {"--headless", "--circuit", "3", "--autopilot", "--until", "finish", "--report",
                    "-", "--data-dir", (t.path / "data").string(), "--log-level", "debug"},
                   {{"LAPLINE_ASSETS", ""}}, "/");
    ASSERT_EQ(race.status, 0) << race.err;
    // The debug log on the error stream names the data folder. The newline at the end of the
    // searched text makes the whole path match, not just the start of a longer one.
    EXPECT_NE(race.err.find("game data: " + (prefix / "share/lapline").string() + "\n"),
              std::string::npos);
    // The report went to standard output, which must hold nothing but the JSON or the parse
    // throws.
    nlohmann::json r = nlohmann::json::parse(race.out);
    EXPECT_EQ(r["finished"], true);
    EXPECT_EQ(r["cars"], 5);
}

TEST(Packaging, TheDesktopEntryAndTheAppStreamFilePassTheirValidators) {
    ProgramRun entry = runProgram("/usr/bin/desktop-file-validate",
                                  {(kPackaging / "org.lapline.Lapline.desktop").string()});
    EXPECT_EQ(entry.status, 0) << "desktop-file-validate (desktop-file-utils): " << entry.out
                               << entry.err;
    // The validator can print warnings and still exit with zero, so its output has to be empty
    // too.
    EXPECT_EQ(entry.out + entry.err, "");
    ProgramRun meta = runProgram(
        "/usr/bin/appstreamcli",
        {"validate", "--no-net", (kPackaging / "org.lapline.Lapline.metainfo.xml").string()});
    EXPECT_EQ(meta.status, 0) << "appstreamcli (appstream): " << meta.out << meta.err;
}
