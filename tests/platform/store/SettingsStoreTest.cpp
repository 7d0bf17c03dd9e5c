#include <gtest/gtest.h>

#include "../../support/LogCapture.h"
#include "../../support/TempDir.h"
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

using namespace lap;
namespace fs = std::filesystem;

using lap::test::TempDir;

using lap::test::LogCapture;

TEST(SettingsStore, ValuesSurviveReopeningAfterSave) {
    TempDir dir;
    {
        auto s = SqliteStore::open(dir.path);
        EXPECT_EQ(s->getInt("QualityLevel", 2), 2) << "a missing key reads as the default";
        s->setInt("QualityLevel", 0);
        s->setFloat("Race01LastTimeTotal", 65.25f);
        EXPECT_EQ(s->getInt("QualityLevel", 2), 0) << "buffered writes are read back at once";
        EXPECT_TRUE(s->save());
        s->setInt("NotSaved", 5);  // never saved: gone after reopening
    }
    auto s = SqliteStore::open(dir.path);
    EXPECT_EQ(s->getInt("QualityLevel", 2), 0);
    EXPECT_FLOAT_EQ(s->getFloat("Race01LastTimeTotal"), 65.25f);
    EXPECT_FALSE(s->hasKey("NotSaved"));
}

TEST(SettingsStore, ReadingTheOtherTypeConverts) {
    MemoryStore s;
    s.setInt("i", 5);
    s.setFloat("f", 2.6f);
    s.setFloat("g", 2.0f);
    EXPECT_FLOAT_EQ(s.getFloat("i"), 5.0f);
    EXPECT_EQ(s.getInt("f"), 3);
    EXPECT_EQ(s.getInt("g"), 2);
}

TEST(SettingsStore, AKillRightAfterASaveLosesNothing) {
    TempDir dir;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto s = SqliteStore::open(dir.path);
        for (int i = 0; i < 23; ++i) s->setInt("key" + std::to_string(i), i * 7);
        bool ok = s->save();
        kill(getpid(), ok ? SIGKILL : SIGABRT);  // no destructors, no orderly close
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL) << "the save itself failed";
    auto s = SqliteStore::open(dir.path);
    for (int i = 0; i < 23; ++i) EXPECT_EQ(s->getInt("key" + std::to_string(i), -1), i * 7);
}

TEST(SettingsStore, ACorruptFileIsMovedAsideAndTheGameStartsFromDefaults) {
    TempDir dir;
    {
        std::ofstream f(dir.path / "settings.db", std::ios::binary);
        for (int i = 0; i < 4096; ++i) f.put(char((i * 131) ^ 0x5a));
    }
    LogCapture log;
    auto s = SqliteStore::open(dir.path);
    EXPECT_EQ(s->getInt("QualityLevel", 2), 2);
    int moved = 0;
    for (auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().rfind("settings.db.corrupt-", 0) == 0) ++moved;
    EXPECT_EQ(moved, 1) << "the damaged file is kept, not deleted";
    int mentions = 0;
    for (auto& l : log.lines) mentions += l.find("moved it to") != std::string::npos;
    EXPECT_EQ(mentions, 1);
    s->setInt("QualityLevel", 1);
    EXPECT_TRUE(s->save()) << "the fresh store works";
    EXPECT_EQ(SqliteStore::open(dir.path)->getInt("QualityLevel", 2), 1);
}

TEST(SettingsStore, AFolderThatCannotBeWrittenIsReportedAndTheGameRuns) {
    LogCapture log;
    auto s = SqliteStore::open("/proc/lapline-cannot-exist");
    EXPECT_FALSE(s->writable());
    s->setInt("HasEndedRace01ATime", 1);
    EXPECT_EQ(s->getInt("HasEndedRace01ATime"), 1) << "values still work in memory";
    EXPECT_FALSE(s->save());
    bool reported = false;
    for (auto& l : log.lines) reported |= l.find("cannot write") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(SettingsStore, DataFolderFollowsXdg) {
    const char* old = getenv("XDG_DATA_HOME");
    std::string keep = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(defaultDataFolder(), "/tmp/xdg-test/lapline");
    unsetenv("XDG_DATA_HOME");
    EXPECT_NE(defaultDataFolder().find("/.local/share/lapline"), std::string::npos);
    if (old) setenv("XDG_DATA_HOME", keep.c_str(), 1);
}
