// A data folder the game can read but not write: a whole race says so once, and counts
// the saves it could not make when it ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "../support/GameRuns.h"
#include "../support/LogCapture.h"
#include "../support/TempDir.h"
#include "platform/core/Log.h"

using namespace lap;
namespace fs = std::filesystem;

TEST(DataFolder, AReadOnlyFolderIsReportedOnceInARaceWithTheCountAtTheEnd) {
    test::TempDir data;
    {
        // Stores one finished-race count while the folder is still writable; the block closes the
        // store before the permissions change. The same 2 must be read back at the end.
        auto s = SqliteStore::open(data.path);
        s->setInt("HasEndedRace01ATime", 2);
        ASSERT_TRUE(s->save());
    }
    chmod((data.path / "settings.db").c_str(), 0444);
    // The folder is locked as well as the file, since SQLite creates its journal beside the
    // database.
    chmod(data.path.c_str(), 0555);
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    // Giving up root cannot be undone, so the race runs in a child that sends its log lines
    // through the pipe. Its exit code tells the rest: 0 done, 3 a short write, 77 no change of
    // user.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(answer[0]);
        // Permissions do not hold for root: race as nobody.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        std::vector<std::string> lines;
        {
            test::LogCapture log;
            log::setLevel(log::Level::Warning);
            {
                // The run ends inside the capture, so the count logged at its end is caught too.
                test::GameRun game(data.path);
                game.race(contract::kCircuit01, 0, 7);
            }
            for (const std::string& l : log.lines)
                if (l.find("settings store") != std::string::npos) lines.push_back(l);
        }
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        if (write(answer[1], text.data(), text.size()) != ssize_t(text.size())) _exit(3);
        _exit(0);
    }
    // While the parent held this end open, read would never report the end and the loop would
    // hang.
    close(answer[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(answer[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(answer[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Comes before the skip and the assertions, which return early, so the folder can be removed
    // in each case.
    chmod(data.path.c_str(), 0700);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot drop to another user here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    std::printf("%s", text.c_str());
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_NE(lines[0].find("cannot write"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("could not be written"), std::string::npos) << lines[1];
    EXPECT_EQ(test::storedRecords(data.path).at("HasEndedRace01ATime"), 2)
        << "the file is as it was";
}
