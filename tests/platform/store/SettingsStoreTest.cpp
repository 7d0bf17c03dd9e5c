/*
 * Checks the settings store both through its own calls and through the SQLite file beneath it:
 * what reads return, what a save writes, and what happens when the file is damaged, foreign,
 * locked or on a full disk. Most tests buffer values, save, drop the store and open the folder
 * again to see what reached the disk. Helpers play one run of the game on a store that knows the
 * record table. Trouble is staged with raw SQLite connections, garbage bytes or disk hooks that
 * fail chosen operations, and the captured log shows how often it was reported.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../../support/LogCapture.h"
#include "../../support/TempDir.h"
#include "../../support/TestDisk.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "state/RecordKeys.h"

using namespace lap;
namespace fs = std::filesystem;

using lap::test::TempDir;

using lap::test::LogCapture;

// The inner block ends the first store's life before the second opens, so the later reads can come
// only from the file. The missing NotSaved key also shows that closing a store does not save for
// it.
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
    // Rounded to the nearest whole number: cutting off the fraction of 2.6 would give 2.
    EXPECT_EQ(s.getInt("f"), 3);
    EXPECT_EQ(s.getInt("g"), 2);
}

TEST(SettingsStore, AKillRightAfterASaveLosesNothing) {
    TempDir dir;
    // The parent opens its store only after the child is gone, because an SQLite connection must
    // not be carried across a fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto s = SqliteStore::open(dir.path);
        for (int i = 0; i < 23; ++i) s->setInt("key" + std::to_string(i), i * 7);
        bool ok = s->save();
        // The signal carries the result: SIGKILL says the save succeeded, SIGABRT that it failed,
        // and the parent tells them apart below.
        kill(getpid(), ok ? SIGKILL : SIGABRT);  // no destructors, no orderly close
        // Reached only if the signal could not be sent. It leaves without running the test
        // program's own exit work in the child, and the parent sees a normal exit, which fails
        // WIFSIGNALED.
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL) << "the save itself failed";
    auto s = SqliteStore::open(dir.path);
    // The default of -1 is none of the saved values, which run from 0 to 154, so a lost key cannot
    // pass, not even key0 with its value of 0.
    for (int i = 0; i < 23; ++i) EXPECT_EQ(s->getInt("key" + std::to_string(i), -1), i * 7);
}

TEST(SettingsStore, ACorruptFileIsMovedAsideAndTheGameStartsFromDefaults) {
    TempDir dir;
    {
        std::ofstream f(dir.path / "settings.db", std::ios::binary);
        // The bytes are the same in each run. The first is 0x5a, a 'Z', while an SQLite file
        // begins with the 'S' of its header text, so the file is refused as a database.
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
    // No folder can be made under /proc, even by root, so the failure does not depend on who runs
    // the test.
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
    // Copied at once, because the text getenv points to may change or go when the variable is set.
    // Afterwards the old pointer only tells whether there was a value to put back.
    std::string keep = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(defaultDataFolder(), "/tmp/xdg-test/lapline");
    unsetenv("XDG_DATA_HOME");
    EXPECT_NE(defaultDataFolder().find("/.local/share/lapline"), std::string::npos);
    if (old) setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

// ---- What the file holds, and two copies of the game on one file ----

namespace {

// Runs SQL on the store's file the way another program would.
void onFile(const fs::path& dir, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message belongs to SQLite and is null on success, so it is copied before it is freed.
    std::string message = err ? err : "";
    sqlite3_free(err);
    // Closed before the result is checked: a failing ASSERT returns from the function and would
    // leave the connection open on the file.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message << " in " << sql;
}

// Looks for the mark anywhere in the name, so a journal kept beside its database counts as a file
// of its own. Sorted because a directory is listed in no fixed order.
std::vector<std::string> keptFiles(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A store opened as the game opens it: the record table declared.
std::unique_ptr<SqliteStore> gameStore(const fs::path& dir) {
    auto s = SqliteStore::open(dir);
    records::declareTo(*s);
    return s;
}

// What one run of the game changes: one more finish and its laps, and a race time.
void race(SettingsStore& s, float raceTime) {
    // Adds to the count this store sees, not to the one in the file, so two open copies can both
    // arrive at the same number. Saving has to sort that out.
    s.setInt("HasEndedRace01ATime", s.getInt("HasEndedRace01ATime") + 1);
    s.setInt("HasEndedALapRace01ATime", s.getInt("HasEndedALapRace01ATime") + 3);
    float best = s.getFloat("Race01LastTimeTotal");
    // 0 is what a missing time reads as, so any time beats it; otherwise the lower one wins. The
    // minutes and seconds change only together with the time: 161.5 gives 2 and 41.
    if (best <= 0 || raceTime <= best) {
        s.setFloat("Race01LastTimeTotal", raceTime);
        s.setInt("RecordMinutesNumber_Race01", int(raceTime) / 60);
        s.setInt("RecordSecondsNumber_Race01", int(raceTime) % 60);
    }
}

// What quitting does: every key handed back as this run last saw it.
void quit(SettingsStore& s) {
    // Sets each key to the value it already reads as. With two copies open, that value may be
    // older than the file's, and writing it back must not undo what the other copy saved.
    for (const auto& row : records::table()) {
        std::string key(row.key);
        if (row.isFloat())
            s.setFloat(key, s.getFloat(key));
        else
            s.setInt(key, s.getInt(key, row.intDefault));
    }
    ASSERT_TRUE(s.save());
}

}  // namespace

// The earlier run leaves 1 finish and 3 laps, and both copies start from those. Each then counts
// to 2 and 6 by itself, so a plain overwrite would end there. Adding each copy's own increase
// gives 1 + 1 + 1 = 3 finishes and 3 + 3 + 3 = 9 laps, and quitting must add nothing more.
TEST(SettingsStore, TwoCopiesOnOneFileAddTheirCountsAndKeepTheBetterOfEachBest) {
    struct Case {
        const char* what;
        float timeA, timeB;
        bool aQuitsFirst;
    };
    const Case cases[] = {
        {"B faster, A quits last", 170.5f, 160.25f, false},
        {"B faster, A quits first", 170.5f, 160.25f, true},
        {"A faster, A quits last", 150.75f, 160.25f, false},
        {"A faster, A quits first", 150.75f, 160.25f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        {
            auto earlier = gameStore(dir.path);
            race(*earlier, 180.0f);
            earlier->setInt("QualityLevel", 1);
            ASSERT_TRUE(earlier->save());
        }
        auto a = gameStore(dir.path);  // both read at start
        auto b = gameStore(dir.path);
        race(*a, c.timeA);
        ASSERT_TRUE(a->save());
        race(*b, c.timeB);
        ASSERT_TRUE(b->save());
        if (c.aQuitsFirst) {
            quit(*a);
            quit(*b);
        } else {
            quit(*b);
            quit(*a);
        }
        a.reset();
        b.reset();
        auto after = gameStore(dir.path);
        // The earlier 180 is slower than both. With B faster the best is 160.25, whose seconds
        // part is 40; the parts of A's 170.5 would leave 50 there.
        float best = std::min(c.timeA, c.timeB);
        EXPECT_EQ(after->getInt("HasEndedRace01ATime"), 3) << "no counter goes back";
        EXPECT_EQ(after->getInt("HasEndedALapRace01ATime"), 9);
        EXPECT_FLOAT_EQ(after->getFloat("Race01LastTimeTotal"), best);
        EXPECT_EQ(after->getInt("RecordSecondsNumber_Race01"), int(best) % 60)
            << "the time's parts go with it";
        EXPECT_EQ(after->getInt("QualityLevel", 2), 1) << "a setting neither run changed stays";
    }
}

TEST(SettingsStore, ALockedFileIsWaitedForThenKeptInPlaceAndSavedWhenFree) {
    TempDir dir;
    {
        auto s = gameStore(dir.path);
        s->setInt("HasEndedRace01ATime", 4);
        ASSERT_TRUE(s->save());
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path / "settings.db").c_str(), &other), SQLITE_OK);
    // Holds the lock until the COMMIT further down. Until then the 5 is not committed, and the
    // store can neither read the file nor write to it.
    ASSERT_EQ(
        sqlite3_exec(other,
                     "BEGIN EXCLUSIVE; UPDATE kv SET value = 5 WHERE key = 'HasEndedRace01ATime'",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    LogCapture log;
    SqliteStore::Options quick;
    // Keeps the test quick, since an attempt on the locked file waits this long before it gives
    // up.
    quick.busyTimeoutMs = 50;
    auto s = SqliteStore::open(dir.path, quick);
    records::declareTo(*s);
    EXPECT_TRUE(keptFiles(dir.path).empty()) << "a lock is not damage";
    EXPECT_TRUE(fs::exists(dir.path / "settings.db"));
    EXPECT_TRUE(s->writable());
    EXPECT_EQ(s->getInt("HasEndedRace01ATime"), 0)
        << "what could not be read starts from the default";
    s->setInt("HasEndedRace01ATime", 1);  // this run's finish
    EXPECT_FALSE(s->save()) << "still locked";
    EXPECT_TRUE(s->hasUnsavedChanges()) << "kept in memory";
    EXPECT_EQ(log.count("locked"), 1) << "said once";
    // Has to come before the close, which would otherwise roll the 5 back.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(s->save()) << "the next save gets through";
    // The store could not read the count, so it started from 0 and its own increase is 1. Added to
    // the 5 now in the file, that makes 6; writing its value as it stands would have left 1.
    EXPECT_EQ(gameStore(dir.path)->getInt("HasEndedRace01ATime"), 6)
        << "the other program's count and ours";
}

TEST(SettingsStore, ValuesOutsideTheirRangeAndRowsWithoutAKeyReadAsDefaultsAndAreMended) {
    TempDir dir;
    // An older table form whose key may be NULL, holding values no game wrote.
    onFile(dir.path,
           "CREATE TABLE kv(key TEXT PRIMARY KEY, value);"
           "INSERT INTO kv VALUES(NULL, 3), ('HasEndedRace01ATime', 4294967297),"
           "('Race01LastTimeTotal', -5.0), ('QualityLevel', 99), ('PlayerPosition_Race01', 7),"
           "('RecordSecondsNumber_Race01', 75), ('HasEndedALapRace01ATime', 12),"
           "('Race02LastLapTime', 1e300)");
    LogCapture log;
    {
        auto s = gameStore(dir.path);
        EXPECT_TRUE(keptFiles(dir.path).empty()) << "values out of range are not damage";
        // 4294967297 is 2^32 + 1, so cutting it down to 32 bits would give a believable 1. The
        // range has to be checked on the full value.
        EXPECT_EQ(s->getInt("HasEndedRace01ATime", 0), 0) << "4294967297 is not 1";
        EXPECT_EQ(s->getFloat("Race01LastTimeTotal"), 0.0f);
        EXPECT_EQ(s->getInt("QualityLevel", 2), 2);
        EXPECT_EQ(s->getInt("PlayerPosition_Race01"), 0);
        EXPECT_EQ(s->getInt("RecordSecondsNumber_Race01"), 0);
        EXPECT_EQ(s->getFloat("Race02LastLapTime"), 0.0f);
        EXPECT_EQ(s->getInt("HasEndedALapRace01ATime"), 12) << "a sound value is kept";
        EXPECT_EQ(log.count("is not used"), 1) << "one line, however many values";
        // Counts on from the values as read, not as stored: 0 + 1 finishes and 12 + 3 laps. The -5
        // reads as 0, which means no time yet, so 161.5 is taken as the best.
        race(*s, 161.5f);
        // The store already reads as 2 here, but only because 2 was passed as the default; the
        // file still holds 99. A set that seems to change nothing must be written all the same.
        s->setInt("QualityLevel", 2);
        ASSERT_TRUE(s->save());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path / "settings.db").c_str(), &db), SQLITE_OK);
    // Reads the stored value without the store's checks in between, and gives -1 if there is no
    // row. The key may be bound without a copy because the statement is finalised before the
    // lambda returns.
    auto raw = [&](const char* key) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        double v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    };
    EXPECT_EQ(raw("HasEndedRace01ATime"), 1);
    EXPECT_EQ(raw("HasEndedALapRace01ATime"), 15);
    EXPECT_FLOAT_EQ(float(raw("Race01LastTimeTotal")), 161.5f);
    EXPECT_EQ(raw("QualityLevel"), 2) << "a nonsense setting is mended by writing the default";
    sqlite3_close(db);
}

TEST(SettingsStore, ATableThatIsNotTheStoresIsKeptAsideLikeADamagedFile) {
    // Each breaks one thing the store needs of kv: a unique key, two columns and no more, a text
    // key, and being a real table instead of an index or a view. All are sound databases, so
    // SQLite itself reports no damage.
    const char* schemas[] = {
        "CREATE TABLE kv(key TEXT, value); INSERT INTO kv VALUES('QualityLevel', 1)",  // no unique
                                                                                       // key
        "CREATE TABLE kv(key TEXT PRIMARY KEY, value, extra)",
        "CREATE TABLE kv(key INTEGER PRIMARY KEY, value)",
        "CREATE TABLE t(a); CREATE INDEX kv ON t(a)",
        "CREATE TABLE t(a); CREATE VIEW kv AS SELECT a AS key, a AS value FROM t",
    };
    for (const char* schema : schemas) {
        SCOPED_TRACE(schema);
        TempDir dir;
        onFile(dir.path, schema);
        LogCapture log;
        auto s = gameStore(dir.path);
        EXPECT_EQ(keptFiles(dir.path).size(), 1u);
        EXPECT_EQ(log.count("moved it to"), 1);
        s->setInt("QualityLevel", 0);
        EXPECT_TRUE(s->save()) << "the fresh file takes saves";
        s.reset();
        EXPECT_EQ(gameStore(dir.path)->getInt("QualityLevel", 2), 0);
    }
}

TEST(SettingsStore, KeptFilesNeverReplaceEachOtherAndTakeTheirJournalAlong) {
    TempDir dir;
    // Opening the stream empties the file first, so the garbage replaces whatever was there,
    // including the fresh database made after the first round.
    auto damage = [&] {
        std::ofstream f(dir.path / "settings.db", std::ios::binary);
        for (int i = 0; i < 4096; ++i) f.put(char((i * 131) ^ 0x5a));
    };
    damage();
    {
        // A journal of the damaged file (one SQLite does not play: its header is blank).
        std::ofstream j(dir.path / "settings.db-journal", std::ios::binary);
        j << std::string(512, '\0') << "pages of the damaged file";
    }
    LogCapture log;
    auto first = gameStore(dir.path);
    // The kept file's full path. SQLite looks for a journal under the database's name with
    // "-journal" added, so the two must be renamed alike to stay a pair.
    std::string kept = first->keptAs();
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(fs::exists(kept + "-journal")) << "the journal belongs to the kept file";
    EXPECT_FALSE(fs::exists(dir.path / "settings.db-journal"));
    // The first store is closed before its file is overwritten, so nothing of it is still at work
    // on the garbage.
    first.reset();
    damage();  // again, within the same second
    auto second = gameStore(dir.path);
    EXPECT_NE(second->keptAs(), kept);
    EXPECT_EQ(keptFiles(dir.path).size(), 3u) << "two kept files and the first one's journal";
    EXPECT_EQ(fs::file_size(kept), 4096u) << "the first kept file is whole";
}

TEST(SettingsStore, AFullDiskIsReportedAsSuchAndNothingIsMovedAside) {
    TempDir dir;
    {
        auto s = gameStore(dir.path);
        s->setInt("HasEndedRace01ATime", 2);
        ASSERT_TRUE(s->save());
    }
    test::TestDisk::Default layer;
    std::string folder = dir.path.string();
    // The hook holds the folder by reference, so assigning to that string later moves the fault to
    // another place. Only writes fail; reads still work, which is why the existing store can be
    // opened.
    test::TestDisk::Scoped full([&](test::TestDisk::Op op, const std::string& path) {
        bool ours = path.rfind(folder, 0) == 0;
        return ours && op == test::TestDisk::Op::Write ? SQLITE_FULL : SQLITE_OK;
    });
    LogCapture log;
    {
        // An existing store is read; its saves fail and say so.
        auto s = gameStore(dir.path);
        EXPECT_EQ(s->getInt("HasEndedRace01ATime"), 2);
        // Three failures in a row must still give a single line about the disk; the number of
        // failed saves is reported when the store goes.
        for (int i = 0; i < 3; ++i) {
            s->setInt("HasEndedRace01ATime", 3 + i);
            EXPECT_FALSE(s->save());
        }
    }
    {
        // A new store cannot even be made in a full folder.
        TempDir empty;
        folder = empty.path.string();
        // Declared after its folder and so destroyed before it: the store closes, and logs its
        // count, while the folder still exists.
        auto s = gameStore(empty.path);
        s->setInt("QualityLevel", 1);
        EXPECT_FALSE(s->save());
        EXPECT_EQ(s->getInt("QualityLevel"), 1) << "the run goes on in memory";
        EXPECT_TRUE(keptFiles(empty.path).empty());
    }
    EXPECT_TRUE(keptFiles(dir.path).empty());
    EXPECT_EQ(log.count("disk full"), 2) << "once per store";
    EXPECT_EQ(log.count("moved"), 0);
    EXPECT_EQ(log.count("damaged"), 0);
    EXPECT_EQ(log.count("could not be written"), 2) << "the count at the end";
    // SQLite may roll a transaction back by itself when the disk is full. A second ROLLBACK would
    // then fail with this message and put noise in the log.
    EXPECT_EQ(log.count("cannot rollback"), 0);
    // Two stores with two lines each, one for the trouble and one for the count. Any other line
    // would break the total.
    EXPECT_EQ(log.lines.size(), 4u);
    folder.clear();
    EXPECT_EQ(gameStore(dir.path)->getInt("HasEndedRace01ATime"), 2) << "the file is as it was";
}

TEST(SettingsStore, EachKindOfTroubleIsSaidOnceAndTheFailedSavesCountedAtTheEnd) {
    LogCapture log;
    {
        auto s = SqliteStore::open("/proc/lapline-cannot-exist");
        // Ten failed saves make one line about the folder at first and one with the number 10 when
        // the block ends and the store is destroyed.
        for (int i = 0; i < 10; ++i) {
            s->setInt("HasEndedRace01ATime", i + 1);
            EXPECT_FALSE(s->save());
        }
    }
    EXPECT_EQ(log.count("cannot write"), 1);
    EXPECT_EQ(log.count("10 saves"), 1);
    EXPECT_EQ(log.lines.size(), 2u);

    // A save whose sync fails: SQLite has already rolled it back, nothing more is said.
    TempDir dir;
    test::TestDisk::Default layer;
    // The log is still capturing, and the size check at the end is about the second part only.
    log.lines.clear();
    {
        auto s = gameStore(dir.path);
        // Set after the store is open, so making the file succeeds and only the saves fail. It
        // also goes before the store does, so closing meets no fault.
        test::TestDisk::Scoped failing([](test::TestDisk::Op op, const std::string&) {
            return op == test::TestDisk::Op::Sync ? SQLITE_IOERR_FSYNC : SQLITE_OK;
        });
        s->setInt("HasEndedRace01ATime", 1);
        EXPECT_FALSE(s->save());
        s->setInt("HasEndedRace01ATime", 2);
        EXPECT_FALSE(s->save());
    }
    EXPECT_EQ(log.count("cannot rollback"), 0);
    EXPECT_EQ(log.lines.size(), 2u) << "one line for the trouble, one for the count";
}

TEST(SettingsStore, AFileDamagedWhileTheGameRunsIsKeptAsideAndTheRunsRecordsGoToAFreshOne) {
    TempDir dir;
    test::TestDisk::Default layer;
    auto s = gameStore(dir.path);
    race(*s, 170.25f);
    s->setInt("QualityLevel", 0);
    ASSERT_TRUE(s->save());
    // Cleared by the first write that reports damage, so the writes to the fresh file that follow
    // go through.
    bool damaged = true;  // the next write finds the file damaged, once
    test::TestDisk::Scoped hook([&](test::TestDisk::Op op, const std::string&) {
        if (op != test::TestDisk::Op::Write || !damaged) return SQLITE_OK;
        damaged = false;
        return SQLITE_CORRUPT;
    });
    LogCapture log;
    // Takes the counts from 1 to 2 and from 3 to 6, and the best from 170.25 to 168.5. The
    // increase alone, 1 and 3, would be enough for the old file, but the fresh one starts empty
    // and needs the full values.
    race(*s, 168.5f);
    EXPECT_TRUE(s->save());
    EXPECT_EQ(keptFiles(dir.path).size(), 1u);
    EXPECT_EQ(log.count("damaged while the game ran"), 1);
    s.reset();
    auto after = gameStore(dir.path);
    EXPECT_EQ(after->getInt("HasEndedRace01ATime"), 2)
        << "the whole count, not only this save's part";
    EXPECT_EQ(after->getInt("HasEndedALapRace01ATime"), 6);
    EXPECT_FLOAT_EQ(after->getFloat("Race01LastTimeTotal"), 168.5f);
    // Not changed since the first save, so it reaches the fresh file only if the store carries
    // over everything it holds. The default of 2 would show if it had been lost.
    EXPECT_EQ(after->getInt("QualityLevel", 2), 0);
}
