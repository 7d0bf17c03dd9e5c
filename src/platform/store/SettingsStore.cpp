/*
 * Keeps int and float values by key in memory and merges this run's changes into an SQLite file.
 * values_ is what reads see, base_ is what this run takes the file to hold, and dirtyOrder_ lists
 * the keys where the two differ. save() turns those keys into Change records and hands them to
 * persist(); base_ moves on after that succeeds, so a failed save can be repeated. On the SQLite
 * side openPath() runs openFile() and then load(), and a result code becomes a Trouble, which
 * decides whether the file is moved aside.
 */
#include "platform/store/SettingsStore.h"

#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/KeptFiles.h"
#include "platform/core/Log.h"

namespace lap {

namespace {
double number(const SettingsStore::Value& v) {
    if (auto* i = std::get_if<int>(&v)) return double(*i);
    return double(std::get<float>(v));
}
std::string shown(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
}  // namespace

int SettingsStore::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    float f = std::get<float>(it->second);
    // Past about half of INT_MAX, or when not finite, the float gives way to the default; what is
    // left fits an int after rounding.
    if (!std::isfinite(f) || std::fabs(f) > float(INT_MAX / 2)) return def;
    return int(std::lround(f));
}

float SettingsStore::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return float(std::get<int>(it->second));
}

void SettingsStore::setInt(const std::string& key, int value) {
    set(key, value);
}
void SettingsStore::setFloat(const std::string& key, float value) {
    set(key, value);
}

// What this run takes the file to hold, or none when any write must count as a change. A key that
// was not in the file but has a rule stands at its default, so setting that default saves nothing.
std::optional<double> SettingsStore::baseOf(const std::string& key) const {
    auto b = base_.find(key);
    if (b != base_.end()) return b->second;
    // This test has to come before the rule's default: otherwise setting a refused key to its
    // default would count as no change and the bad value would stay in the file.
    if (refused_.count(key)) return std::nullopt;  // the file holds nonsense: any write mends it
    if (const StoreRule* r = ruleOf(key)) return r->defaultValue;
    return std::nullopt;
}

void SettingsStore::set(const std::string& key, Value v) {
    values_[key] = v;
    // A write of what the file already holds is no change: it is not saved, so it cannot
    // undo what another copy of the game saved meanwhile.
    std::optional<double> base = baseOf(key);
    // Compared as numbers, so setFloat of 2.0 over a stored int 2 is no change and the file keeps
    // its int.
    bool same = base && *base == number(v);
    auto at = std::find(dirtyOrder_.begin(), dirtyOrder_.end(), key);
    if (same) {
        // Going back to the base takes the key off the list: with 3 in the file, setting 5 queues
        // it and setting 3 again drops it.
        if (at != dirtyOrder_.end()) dirtyOrder_.erase(at);
    } else if (at == dirtyOrder_.end()) {
        dirtyOrder_.push_back(key);
    }
}

bool SettingsStore::save() {
    if (dirtyOrder_.empty()) return true;
    std::vector<Change> changes;
    changes.reserve(dirtyOrder_.size());
    for (const std::string& key : dirtyOrder_)
        changes.push_back({key, values_.at(key), baseOf(key), ruleOf(key)});
    if (!persist(changes)) {
        ++failedSaves_;
        return false;
    }
    for (const Change& c : changes) {
        // The base becomes this run's own value, not the merged one. A counter with base 5 and
        // value 7 turns 12 in the file into 14; its base is then 7, so going on to 8 adds 1 and
        // gives 15.
        base_[c.key] = number(c.value);
        refused_.erase(c.key);
    }
    dirtyOrder_.clear();
    return true;
}

// A store is filled while it is being opened, before its caller can declare anything, so values
// already read are checked here. loaded() makes the same check for a key whose rule is known
// first, as when startAfresh() loads again.
void SettingsStore::declare(const std::string& key, const StoreRule& rule) {
    rules_[key] = rule;
    auto b = base_.find(key);
    if (b != base_.end() && !rule.inRange(b->second))
        refuse(key, shown(b->second) + " is outside its range");
}

const StoreRule* SettingsStore::ruleOf(const std::string& key) const {
    auto it = rules_.find(key);
    return it == rules_.end() ? nullptr : &it->second;
}

std::vector<std::string> SettingsStore::followersOf(const std::string& leader) const {
    std::vector<std::string> keys;
    for (const auto& [key, rule] : rules_)
        if (rule.kind == StoreRule::Kind::Follows && rule.leader == leader) keys.push_back(key);
    return keys;
}

void SettingsStore::loaded(const std::string& key, Value v) {
    values_[key] = v;
    base_[key] = number(v);
    if (const StoreRule* r = ruleOf(key); r && !r->inRange(number(v)))
        refuse(key, shown(number(v)) + " is outside its range");
}

// Without a value, reads fall back to the caller's default; without a base and marked as refused,
// the key is saved at its next write, even a write of the default.
void SettingsStore::refuse(const std::string& key, const std::string& why) {
    values_.erase(key);
    base_.erase(key);
    refused_.insert(key);
    std::string line =
        "settings store: the stored " + key + " is not used (" + why + "); it reads as its default";
    if (saidRefused_) {
        log::debug(line);
    } else {
        saidRefused_ = true;
        log::warning(line);
    }
}

std::string defaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/lapline";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/lapline";
}

namespace {
using Trouble = SqliteStore::Trouble;

// What a result code means for the records. Only damage moves a file aside.
Trouble classify(int rc) {
    // The low byte is the primary code and the rest is detail that openFile() asks for: 517, a
    // kind of busy, is 5 plus 2 times 256 and lands in Locked.
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return Trouble::None;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Trouble::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Trouble::Locked;
        case SQLITE_FULL:
            return Trouble::DiskFull;
        default:
            return Trouble::CannotWrite;
    }
}

int exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK)
        log::debug(std::string("settings store: ") + (err ? err : sqlite3_errstr(rc)) +
                   " in: " + sql);
    sqlite3_free(err);
    return rc;
}

// A statement finalised when it goes out of scope.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql, int* rc) {
        *rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    }
    // Finalising null, as after a failed prepare, does nothing. SQLite refuses to close a
    // connection with live statements, so each one must be gone before close() runs.
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// A column's number, if it holds one that fits the game's types.
std::optional<SettingsStore::Value> columnValue(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(st, col);
            if (v < INT_MIN || v > INT_MAX) return std::nullopt;
            return SettingsStore::Value(int(v));
        }
        case SQLITE_FLOAT: {
            double v = sqlite3_column_double(st, col);
            // 3.0e38 lies a little under the largest float, so the narrowing below cannot
            // overflow.
            if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return std::nullopt;
            return SettingsStore::Value(float(v));
        }
        default:
            return std::nullopt;
    }
}
}  // namespace

// Closing does not save: changes made since the last good save() go with the object.
SqliteStore::~SqliteStore() {
    if (failedSaves() > 0 && !options_.readOnly)
        log::warning("settings store: " + std::to_string(failedSaves()) +
                     (failedSaves() == 1 ? " save" : " saves") +
                     " of this run could not be written to " + path_);
    close();
}

std::string SqliteStore::reason() const {
    // lastError_ goes first, as it holds text taken down before a rollback or close() could
    // replace or drop SQLite's own message.
    if (!lastError_.empty()) return lastError_;
    return db_ ? sqlite3_errmsg(db_) : "not open";
}

void SqliteStore::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SqliteStore::say(Trouble t, const std::string& detail) {
    std::string line;
    switch (t) {
        case Trouble::None:
            return;
        case Trouble::Damaged:
            line = "settings store " + path_ + " is damaged (" + detail + ")";
            break;
        case Trouble::Locked:
            line = "settings store " + path_ + " is locked by another program (" + detail +
                   "); records are kept in memory and saved when it is free";
            break;
        case Trouble::DiskFull:
            line = "settings store " + path_ + ": disk full (" + detail +
                   "); records are kept in memory";
            break;
        case Trouble::CannotWrite:
            line = "settings store: cannot write " + path_ + " (" + detail +
                   "); records are kept in memory for this run";
            break;
    }
    if (options_.readOnly || !said_.insert(t).second) {
        log::debug(line);
        return;
    }
    log::warning(line);
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& folder) {
    return open(folder, Options{});
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& folder, const Options& options) {
    std::error_code ec;
    if (!options.readOnly) std::filesystem::create_directories(folder, ec);
    return openPath(folder + "/settings.db", options);
}

std::unique_ptr<SqliteStore> SqliteStore::read(const std::string& folder) {
    Options o;
    o.readOnly = true;
    o.busyTimeoutMs = 200;
    return openPath(folder + "/settings.db", o);
}

// Gives back a store in every case, never null. When the file cannot be used the handle is closed,
// openTrouble_ says why and values live in memory; a locked file is the exception, as later saves
// still try it.
std::unique_ptr<SqliteStore> SqliteStore::openPath(const std::string& path,
                                                   const Options& options) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    store->path_ = path;
    store->options_ = options;
    Trouble t = store->openFile();
    if (t == Trouble::None) t = store->load();
    if (t == Trouble::None) return store;
    // Read before close(), which drops the handle the message comes from.
    std::string detail = store->reason();
    // load() may fail after taking some rows, so all of them go and the run starts from defaults,
    // not from a mix. The bases go too: a counter that reaches 3 from a default of 0 later adds 3
    // to the 40 in the file.
    auto startEmpty = [&] { store->forgetLoaded(); };
    if (t == Trouble::Locked && !options.readOnly) {
        // Not damage: the file stays where it is, this run starts from what it could
        // read, and each save tries again (and merges with what the file holds then).
        startEmpty();
        store->say(t, detail + "; this run starts from defaults");
        return store;
    }
    store->close();
    startEmpty();
    if (t != Trouble::Damaged || options.readOnly) {
        store->say(t, detail);
        store->openTrouble_ = t;
        return store;
    }
    if (!store->moveAside()) {
        store->say(Trouble::CannotWrite, detail + "; it could not be moved aside");
        store->openTrouble_ = Trouble::CannotWrite;
        return store;
    }
    log::warning("settings store " + path + " was damaged (" + detail + "); moved it to " +
                 store->keptAs_ + " and started with defaults");
    store->said_.insert(Trouble::Damaged);
    store->lastError_.clear();
    t = store->openFile();
    if (t == Trouble::None) t = store->load();
    if (t == Trouble::None) return store;
    detail = store->reason();
    store->close();
    startEmpty();
    // Damaged is already marked as said, so it would reach just the debug log; as CannotWrite it
    // can still be a warning.
    store->say(t == Trouble::Damaged ? Trouble::CannotWrite : t, detail);
    store->openTrouble_ = t;
    return store;
}

Trouble SqliteStore::openFile() {
    int flags =
        options_.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags,
                             options_.vfs.empty() ? nullptr : options_.vfs.c_str());
    if (rc != SQLITE_OK) {
        lastError_ = sqlite3_errstr(rc);
        // A failed open can still hand back a handle, which has to be closed.
        close();
        return classify(rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
    if (options_.readOnly) return Trouble::None;
    // A rollback journal with full sync: a save that returned is on disk, and a read-only
    // folder can still be read.
    if (int r = exec(db_, "PRAGMA journal_mode=DELETE"); r != SQLITE_OK) return classify(r);
    return classify(exec(db_, "PRAGMA synchronous=FULL"));
}

Trouble SqliteStore::checkSchema() {
    int rc;
    std::string type;
    {
        Statement st(db_, "SELECT type FROM sqlite_master WHERE name = 'kv'", &rc);
        if (rc != SQLITE_OK) return classify(rc);
        rc = sqlite3_step(st.st);
        if (rc == SQLITE_ROW) {
            type = reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0));
            rc = sqlite3_step(st.st);
            if (rc == SQLITE_ROW) return Trouble::Damaged;  // a table and an index of that name
        }
        if (rc != SQLITE_DONE) return classify(rc);
    }
    if (type.empty()) {
        noTable_ = options_.readOnly;
        if (noTable_) return Trouble::None;
        // IF NOT EXISTS covers another copy of the game creating the table since the query above.
        return classify(
            exec(db_, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value) WITHOUT ROWID"));
    }
    if (type != "table") {
        lastError_ = "kv is a " + type + ", not the store's table";
        return Trouble::Damaged;
    }
    // The store's table: a text key that is unique, and a value.
    Statement info(db_, "PRAGMA table_info(kv)", &rc);
    if (rc != SQLITE_OK) return classify(rc);
    int columns = 0;
    bool keyOk = false, valueOk = false;
    while ((rc = sqlite3_step(info.st)) == SQLITE_ROW) {
        ++columns;
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(info.st, 1));
        const char* declared = reinterpret_cast<const char*>(sqlite3_column_text(info.st, 2));
        // Column 5 is the place in the primary key, counted from 1, or 0 outside it. Key at 1 and
        // value at 0 mean that key alone is unique, which ON CONFLICT(key) in write() rests on.
        int pk = sqlite3_column_int(info.st, 5);
        if (name && std::strcmp(name, "key") == 0)
            keyOk = pk == 1 && declared && strcasecmp(declared, "TEXT") == 0;
        else if (name && std::strcmp(name, "value") == 0)
            valueOk = pk == 0;
    }
    if (rc != SQLITE_DONE) return classify(rc);
    // The match is exact, so a column added to the store's table has to be allowed here, or its
    // own files would be moved aside.
    if (columns != 2 || !keyOk || !valueOk) {
        lastError_ = "its kv table is not the store's";
        return Trouble::Damaged;
    }
    return Trouble::None;
}

Trouble SqliteStore::load() {
    int rc;
    {
        // The checks run before any row is taken. A sound file answers with the one row ok;
        // otherwise the first row names a problem.
        Statement st(db_, "PRAGMA quick_check", &rc);
        if (rc != SQLITE_OK) return classify(rc);
        rc = sqlite3_step(st.st);
        if (rc != SQLITE_ROW) return classify(rc);
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0));
        if (!verdict || std::strcmp(verdict, "ok") != 0) {
            lastError_ = std::string("integrity check: ") + (verdict ? verdict : "no answer");
            return Trouble::Damaged;
        }
    }
    if (Trouble t = checkSchema(); t != Trouble::None) return t;
    if (noTable_) return Trouble::None;  // a new store, nothing in it yet
    Statement st(db_, "SELECT key, value FROM kv", &rc);
    if (rc != SQLITE_OK) return classify(rc);
    int unusable = 0;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(st.st, 0);
        if (!key) {
            ++unusable;  // a row without a key can be no one's record
            continue;
        }
        std::string k(reinterpret_cast<const char*>(key));
        if (std::optional<Value> v = columnValue(st.st, 1))
            loaded(k, *v);
        else if (sqlite3_column_type(st.st, 1) == SQLITE_INTEGER ||
                 sqlite3_column_type(st.st, 1) == SQLITE_FLOAT)
            refuse(k, shown(sqlite3_column_double(st.st, 1)) + " does not fit");
        // Text and blobs are not ours: such a key reads as its default.
    }
    if (unusable)
        log::debug("settings store: skipped " + std::to_string(unusable) + " rows without a key");
    return classify(rc);
}

bool SqliteStore::moveAside() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(path_, ec)) return false;
    // Never over an earlier kept file, even one kept by another copy of the game.
    std::string aside = keepAside(path_, ".corrupt-");
    if (aside.empty()) return false;
    keptAs_ = aside;
    // A journal left by a save that was cut short belongs to the kept file: it must never be
    // played into the fresh one.
    if (fs::exists(path_ + "-journal", ec)) fs::rename(path_ + "-journal", aside + "-journal", ec);
    return true;
}

bool SqliteStore::persist(const std::vector<Change>& changes) {
    Trouble t = write(changes);
    if (t == Trouble::Damaged && !options_.readOnly) t = startAfresh();
    if (t == Trouble::None) return true;
    say(t, "save failed: " + reason());
    return false;
}

// The file went bad while the game ran: it is kept aside like one found damaged at start,
// and everything this run knows goes to a fresh file.
Trouble SqliteStore::startAfresh() {
    std::string detail = reason();
    close();
    if (!moveAside()) return Trouble::Damaged;
    log::warning("settings store " + path_ + " was damaged while the game ran (" + detail +
                 "); moved it to " + keptAs_ + " and wrote this run's records to a fresh file");
    said_.insert(Trouble::Damaged);
    lastError_.clear();
    Trouble t = openFile();
    if (t == Trouble::None) t = load();
    if (t != Trouble::None) {
        close();
        openTrouble_ = t;
        return t;
    }
    std::vector<Change> all;
    // Not just the changes: what was read at start was in the file now set aside. With no base, a
    // counter at 7 with default 0 adds 7 to nothing and is written as 7.
    for (const auto& [key, value] : values_) all.push_back({key, value, std::nullopt, ruleOf(key)});
    return write(all);
}

Trouble SqliteStore::write(const std::vector<Change>& changes) {
    lastError_.clear();
    if (options_.readOnly) return Trouble::CannotWrite;
    if (!db_) return openTrouble_ == Trouble::None ? Trouble::CannotWrite : openTrouble_;
    // Takes the write lock at the start, so what stored() reads below cannot be changed by another
    // program before the commit. A plain BEGIN would take it at the first write, after the first
    // reading.
    int rc = exec(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return classify(rc);
    auto fail = [&](int code) {
        lastError_ = sqlite3_errmsg(db_);
        // SQLite may have ended the transaction itself; rolling back then only adds noise.
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
        return classify(code);
    };
    Statement upsert(db_,
                     "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                     &rc);
    if (rc != SQLITE_OK) return fail(rc);
    Statement select(db_, "SELECT value FROM kv WHERE key = ?1", &rc);
    if (rc != SQLITE_OK) return fail(rc);

    auto put = [&](const std::string& key, const Value& v) {
        sqlite3_bind_text(upsert.st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // Ints and floats are bound as their own kinds, so columnValue() gives back the type that
        // was set.
        if (auto* i = std::get_if<int>(&v))
            sqlite3_bind_int64(upsert.st, 2, *i);
        else
            sqlite3_bind_double(upsert.st, 2, double(std::get<float>(v)));
        int r = sqlite3_step(upsert.st);
        sqlite3_reset(upsert.st);
        return r == SQLITE_DONE ? SQLITE_OK : r;
    };
    // What the file holds now, inside this transaction (none: missing or not a number).
    auto stored = [&](const std::string& key, int* r) -> std::optional<double> {
        sqlite3_bind_text(select.st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        std::optional<double> v;
        *r = sqlite3_step(select.st);
        if (*r == SQLITE_ROW) {
            // A missing row and a value that is no usable number both come back as none with
            // SQLITE_OK; real errors pass through r.
            if (std::optional<Value> x = columnValue(select.st, 0)) v = number(*x);
            *r = SQLITE_OK;
        } else if (*r == SQLITE_DONE) {
            *r = SQLITE_OK;
        }
        sqlite3_reset(select.st);
        return v;
    };

    for (const Change& c : changes) {
        const StoreRule* rule = c.rule;
        using Kind = StoreRule::Kind;
        if (!rule || rule->kind == Kind::Setting) {
            if ((rc = put(c.key, c.value)) != SQLITE_OK) return fail(rc);
            continue;
        }
        if (rule->kind == Kind::Follows) continue;  // written with its leader, or not at all
        std::optional<double> file = stored(c.key, &rc);
        if (rc != SQLITE_OK) return fail(rc);
        bool fileOk = file && rule->inRange(*file);
        double ours = number(c.value);
        if (rule->kind == Kind::Counter) {
            // A counter that fell adds nothing: base 5 and value 3 give 0, not -2.
            double added = std::max(0.0, ours - c.base.value_or(rule->defaultValue));
            if (added == 0 && fileOk) continue;
            // With a max of 100, 98 in the file and 5 added give 100. The result is stored as an
            // int, so the rule's range must fit one.
            double total =
                std::clamp((fileOk ? *file : rule->defaultValue) + added, rule->min, rule->max);
            if ((rc = put(c.key, Value(int(total)))) != SQLITE_OK) return fail(rc);
            continue;
        }
        // Lowest wins; the default means none yet, and anything beats none.
        bool oursReal = rule->inRange(ours) && ours != rule->defaultValue;
        bool fileReal = fileOk && *file != rule->defaultValue;
        // With range 0 to 1000 and default 0: 62 beats a stored 65 and a stored 0; 62 against 62
        // leaves the file and its followers alone; 0 does not replace 65. Without a real value of
        // ours, one in range is written just where the stored one is missing or bad.
        bool better = oursReal ? (!fileReal || ours < *file) : (!fileOk && rule->inRange(ours));
        if (!better) continue;
        if ((rc = put(c.key, c.value)) != SQLITE_OK) return fail(rc);
        // Followers come from values_, not from the changes: one that equals its base is not
        // queued, yet the file may hold another copy's part. Leader and followers share the
        // transaction, so they land together.
        for (const std::string& f : followersOf(c.key)) {
            auto v = values_.find(f);
            if (v != values_.end() && (rc = put(f, v->second)) != SQLITE_OK) return fail(rc);
        }
    }
    rc = exec(db_, "COMMIT");
    if (rc != SQLITE_OK) return fail(rc);
    return Trouble::None;
}

}  // namespace lap
