#include "platform/store/SettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/core/Log.h"

namespace lap {

int SettingsStore::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    float f = std::get<float>(it->second);
    if (!std::isfinite(f)) return def;
    return int(std::lround(f));
}

float SettingsStore::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return float(std::get<int>(it->second));
}

void SettingsStore::setInt(const std::string& key, int value) {
    values_[key] = value;
    dirty_[key] = value;
}

void SettingsStore::setFloat(const std::string& key, float value) {
    values_[key] = value;
    dirty_[key] = value;
}

bool SettingsStore::save() {
    if (dirty_.empty()) return true;
    if (!persist(dirty_)) return false;
    dirty_.clear();
    return true;
}

std::string defaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/lapline";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/lapline";
}

namespace {
std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        log::warning(std::string("settings store: ") + (err ? err : "error") + " in: " + sql);
        sqlite3_free(err);
        return false;
    }
    return true;
}
}  // namespace

SqliteStore::~SqliteStore() { close(); }

void SqliteStore::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& folder) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    store->path_ = folder + "/settings.db";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (store->openFile() && store->load()) return store;
    // Unusable file: keep it for inspection under another name and start afresh.
    store->close();
    if (std::filesystem::exists(store->path_)) {
        std::string aside = store->path_ + ".corrupt-" + timestamp();
        std::filesystem::rename(store->path_, aside, ec);
        if (ec) {
            log::error("settings store " + store->path_ + " is unreadable and could not be moved aside (" +
                       ec.message() + "); records are kept in memory for this run");
            return store;
        }
        std::filesystem::remove(store->path_ + "-journal", ec);
        log::warning("settings store " + store->path_ + " was unreadable; moved it to " + aside +
                     " and started with defaults");
        store->values_.clear();
        if (store->openFile() && store->load()) return store;
        store->close();
    }
    log::error("settings store: cannot write " + store->path_ + "; records are kept in memory for this run");
    store->values_.clear();
    return store;
}

bool SqliteStore::openFile() {
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        log::debug(std::string("settings store open: ") + sqlite3_errstr(rc));
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // A rollback journal with full sync: a save that returned is on disk, and a read-only
    // folder can still be read.
    return exec(db_, "PRAGMA journal_mode=DELETE") && exec(db_, "PRAGMA synchronous=FULL");
}

bool SqliteStore::load() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return false;
    bool ok = sqlite3_step(st) == SQLITE_ROW &&
              std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    if (!ok) return false;
    if (!exec(db_, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value) WITHOUT ROWID")) return false;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM kv", -1, &st, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        switch (sqlite3_column_type(st, 1)) {
            case SQLITE_INTEGER: values_[key] = int(sqlite3_column_int64(st, 1)); break;
            case SQLITE_FLOAT: values_[key] = float(sqlite3_column_double(st, 1)); break;
            default: break;  // not ours: ignored, the key reads as its default
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

bool SqliteStore::persist(const std::map<std::string, Value>& changes) {
    if (!db_) {
        log::error("settings store: not saved, " + path_ + " cannot be written");
        return false;
    }
    if (!exec(db_, "BEGIN IMMEDIATE")) return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_,
                                 "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                 -1, &st, nullptr) == SQLITE_OK;
    for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
        sqlite3_bind_text(st, 1, it->first.c_str(), -1, SQLITE_TRANSIENT);
        if (auto* i = std::get_if<int>(&it->second))
            sqlite3_bind_int64(st, 2, *i);
        else
            sqlite3_bind_double(st, 2, double(std::get<float>(it->second)));
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (ok && exec(db_, "COMMIT")) return true;
    log::error(std::string("settings store: save failed: ") + sqlite3_errmsg(db_));
    exec(db_, "ROLLBACK");
    return false;
}

}  // namespace lap
