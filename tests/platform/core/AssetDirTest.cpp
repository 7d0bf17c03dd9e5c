/*
 * Checks how the data folder is chosen, how an unreadable data file is reported and how raw text
 * is made fit to print. The folder test builds candidate trees one at a time inside a temporary
 * directory, so each search differs from the last by one tree or by the override.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../../support/TempDir.h"
#include "platform/core/AssetDir.h"
#include "platform/core/Printable.h"

using namespace lap;
namespace fs = std::filesystem;

namespace {

// A folder that looks like the game's data.
void makeData(const fs::path& dir) {
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is on disk before a
    // search looks for it.
    std::ofstream(dir / "cars.json") << "{}";
}

}  // namespace

TEST(AssetDir, TheOverrideThenTheInstalledTreeThenTheSourceTree) {
    test::TempDir t;
    const fs::path exe = t.path / "prefix" / "bin";
    const fs::path installed = t.path / "prefix" / "share" / "lapline";
    // Normalised as text, without touching the disk, so the string can be compared with the one
    // the search reports.
    const fs::path source = (exe / sourceAssetsFromBuild()).lexically_normal();
    const fs::path mine = t.path / "mine";
    fs::create_directories(exe);

    // Nothing anywhere: every place looked at is named.
    AssetSearch none = searchAssetDir(nullptr, exe.string());
    EXPECT_EQ(none.dir, "");
    EXPECT_EQ(none.tried, (std::vector<std::string>{installed.string(), source.string()}));

    // The lower-ranked tree is filled first, which shows that the installed one later wins by rank
    // and not by being alone.
    makeData(source);
    EXPECT_EQ(searchAssetDir(nullptr, exe.string()).dir, source.string())
        << "a build folder's program";
    makeData(installed);
    EXPECT_EQ(searchAssetDir(nullptr, exe.string()).dir, installed.string())
        << "an installed program";
    EXPECT_EQ(searchAssetDir("", exe.string()).dir, installed.string())
        << "an empty override is no override";

    // The override alone is looked at, even where it holds nothing.
    AssetSearch wrong = searchAssetDir(mine.string().c_str(), exe.string());
    EXPECT_EQ(wrong.dir, "");
    EXPECT_EQ(wrong.tried, std::vector<std::string>{mine.string()});
    makeData(mine);
    EXPECT_EQ(searchAssetDir(mine.string().c_str(), exe.string()).dir, mine.string());
}

TEST(AssetDir, ADataFileThatCannotBeReadIsNamed) {
    test::TempDir t;
    try {
        readAssetFile((t.path / "opponents.json").string());
        FAIL() << "a missing file was read";
    } catch (const AssetError& e) {
        // rfind from position 0 tests for a prefix: the bare file name comes first, without its
        // folder, and the reason in brackets is left open.
        EXPECT_EQ(std::string(e.what()).rfind("opponents.json: cannot be read (", 0), 0u)
            << e.what();
    }
    EXPECT_THROW(readAssetFile(t.path.string()), AssetError) << "a folder";
}

TEST(Printable, ControlBytesAreEscapedAndLongTextIsCut) {
    // The expected escapes are four visible characters, such as a backslash, x, 1 and b for the
    // byte 0x1b. The text after the C1 byte is a separate literal because its c would otherwise be
    // read as a hex digit.
    struct Case {
        std::string in;
        // The dots come on top of this limit: 500 letters with a limit of 10 give ten letters and
        // three dots.
        size_t max;
        std::string out;
    } cases[] = {
        {"plain text", 80, "plain text"},
        {"\x1b[31mred\x1b[0m", 80, "\\x1b[31mred\\x1b[0m"},
        {std::string("nul\0byte", 8), 80, "nul\\x00byte"},
        {"line\nbreak\r", 80, "line\\x0abreak\\x0d"},
        {"caf\xc3\xa9", 80, "caf\xc3\xa9"},      // UTF-8 stays readable
        {"bad \xff\xc3", 80, "bad \\xff\\xc3"},  // bytes that are not UTF-8
        {"\xc2\x9b"
         "csi",
         80, "\\xc2\\x9bcsi"},  // a C1 control character
        {std::string(500, 'a'), 10, "aaaaaaaaaa..."},
    };
    for (const Case& c : cases) EXPECT_EQ(printable(c.in, c.max), c.out) << c.out;
    EXPECT_EQ(inQuotes("x\ty"), "'x\\x09y'");
}
