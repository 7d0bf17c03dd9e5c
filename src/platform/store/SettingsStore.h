#pragma once
// The settings store: int and float values by key, with defaults. Writes are buffered
// until save(), and a save is one transaction, so a crash never leaves half a save.
//
// Reading a value stored with the other type converts it the way a reader expects: an
// int read as a float gives the same number; a float read as an int gives the nearest
// whole number (2.0 reads as 2, 2.6 as 3). A key that was never written reads as the
// default.
//
// A save writes only what this run changed. Keys declared with a rule merge with what
// the file holds at the moment of the save, so two copies of the game on one data folder
// do not undo each other's progress: a counter adds this run's increments to the stored
// count; a lowest-wins value (a best time, a best place) replaces the stored one only when
// it beats it, together with the keys that follow it (the time's minutes, seconds and
// hundredths); a setting is simply written (last save wins). A value outside its key's
// range reads as the default.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace lap {

struct StoreRule {
    enum class Kind { Setting, Counter, Lowest, Follows };
    Kind kind = Kind::Setting;
    double min = 0, max = 0;  // the range of a meaningful value, both ends included
    double defaultValue = 0;  // what a missing or refused value reads as; for Lowest, "none yet"
    std::string leader;       // Follows: the Lowest key whose fate this key shares
    bool inRange(double v) const { return v >= min && v <= max; }
};

class SettingsStore {
public:
    using Value = std::variant<int, float>;
    // One key to write in a save, in the order the game wrote them.
    struct Change {
        std::string key;
        Value value;
        std::optional<double> base;  // the value this run read (or last saved); none: never known
        const StoreRule* rule;       // null for a key without a rule: written as it stands
    };
    virtual ~SettingsStore() = default;

    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    virtual void setInt(const std::string& key, int value);
    virtual void setFloat(const std::string& key, float value);
    // Writes every change since the last save. Returns false (and logs) when it could not;
    // the changes are then kept and the next save tries again.
    bool save();
    bool hasUnsavedChanges() const { return !dirtyOrder_.empty(); }
    const std::map<std::string, Value>& values() const { return values_; }

    // Gives a key its rule. A value already read from the file that falls outside the
    // range is dropped (it reads as the default), with one log line per store.
    void declare(const std::string& key, const StoreRule& rule);
    const StoreRule* ruleOf(const std::string& key) const;
    int failedSaves() const { return failedSaves_; }

protected:
    // Backend: write these changes in one transaction.
    virtual bool persist(const std::vector<Change>& changes) = 0;
    // A value read from the backing file at start: it is what this run knows the file holds.
    void loaded(const std::string& key, Value v);
    void refuse(const std::string& key, const std::string& why);
    // Forget what was read: the run starts from defaults.
    void forgetLoaded() {
        values_.clear();
        base_.clear();
        refused_.clear();
    }
    // The keys that follow a lowest-wins key, in key order.
    std::vector<std::string> followersOf(const std::string& leader) const;
    std::map<std::string, Value> values_;

private:
    std::optional<double> baseOf(const std::string& key) const;
    void set(const std::string& key, Value v);
    std::map<std::string, double> base_;
    std::map<std::string, StoreRule> rules_;
    std::set<std::string> refused_;
    std::vector<std::string> dirtyOrder_;
    int failedSaves_ = 0;
    bool saidRefused_ = false;
};

// Keeps values in memory only (tests, and the fallback when no file can be used).
class MemoryStore : public SettingsStore {
protected:
    bool persist(const std::vector<Change>&) override { return true; }
};

struct SqliteStoreOptions {
    std::string vfs;           // SQLite's file layer by name; empty: the default one
    int busyTimeoutMs = 2000;  // how long a save waits for another program's lock
    bool readOnly = false;     // read what is there: create, move and write nothing
};

// The SQLite file `settings.db` in a data folder.
class SqliteStore : public SettingsStore {
public:
    using Options = SqliteStoreOptions;
    ~SqliteStore() override;
    // Opens (or creates) the store in `folder`. Only a file SQLite reports as damaged (or
    // whose table is not the store's) is moved aside, under a name no earlier kept file
    // has, and the store starts empty. A locked file is left in place: the run starts
    // from what it could read and each save tries again. A folder that cannot be written,
    // or a full disk, leaves a store that works in memory; each kind of trouble is logged
    // once, and the count of failed saves when the store closes.
    static std::unique_ptr<SqliteStore> open(const std::string& folder);
    static std::unique_ptr<SqliteStore> open(const std::string& folder, const Options& options);
    // The same on a file path of its own (its folder must exist).
    static std::unique_ptr<SqliteStore> openPath(const std::string& path,
                                                 const Options& options = Options());
    // For reports and checks: what the folder's store holds now, read-only and quiet.
    static std::unique_ptr<SqliteStore> read(const std::string& folder);
    const std::string& path() const { return path_; }
    bool writable() const { return db_ != nullptr && !options_.readOnly; }
    // Where a damaged file was kept (empty: none was moved in this run).
    const std::string& keptAs() const { return keptAs_; }

    enum class Trouble { None, Damaged, Locked, DiskFull, CannotWrite };

protected:
    bool persist(const std::vector<Change>& changes) override;

private:
    SqliteStore() = default;
    Trouble openFile();
    Trouble load();
    Trouble checkSchema();
    void close();
    bool moveAside();
    Trouble write(const std::vector<Change>& changes);
    Trouble startAfresh();
    void say(Trouble t, const std::string& detail);
    std::string reason() const;
    std::string path_;
    Options options_;
    ::sqlite3* db_ = nullptr;
    std::string keptAs_;
    std::string lastError_;
    Trouble openTrouble_ = Trouble::None;  // why the file could not be used at all
    bool noTable_ = false;                 // read-only, and the file has no table yet
    std::set<Trouble> said_;
};

// The user's data folder for the game: $XDG_DATA_HOME/lapline, else ~/.local/share/lapline.
std::string defaultDataFolder();

}  // namespace lap
