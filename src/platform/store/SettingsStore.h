#pragma once
// The settings store: int and float values by key, with defaults. Writes are buffered
// until save(), and a save is one transaction, so a crash never leaves half a save.
//
// Reading a value stored with the other type converts it the way a reader expects: an
// int read as a float gives the same number; a float read as an int gives the nearest
// whole number (2.0 reads as 2, 2.6 as 3). A key that was never written reads as the
// default.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;

namespace lap {

class SettingsStore {
public:
    using Value = std::variant<int, float>;
    virtual ~SettingsStore() = default;

    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    virtual void setInt(const std::string& key, int value);
    virtual void setFloat(const std::string& key, float value);
    // Writes every change since the last save. Returns false (and logs) when it could not.
    bool save();
    bool hasUnsavedChanges() const { return !dirty_.empty(); }
    const std::map<std::string, Value>& values() const { return values_; }

protected:
    // Backend: write these entries in one transaction.
    virtual bool persist(const std::map<std::string, Value>& changes) = 0;
    std::map<std::string, Value> values_;

private:
    std::map<std::string, Value> dirty_;
};

// Keeps values in memory only (tests, and the fallback when no file can be used).
class MemoryStore : public SettingsStore {
protected:
    bool persist(const std::map<std::string, Value>&) override { return true; }
};

// The SQLite file `settings.db` in a data folder.
class SqliteStore : public SettingsStore {
public:
    ~SqliteStore() override;
    // Opens (or creates) the store in `folder`. A corrupt or unreadable file is moved
    // aside under a timestamped name and the store starts empty; a folder that cannot
    // be written leaves a store that works in memory and reports each failed save.
    static std::unique_ptr<SqliteStore> open(const std::string& folder);
    const std::string& path() const { return path_; }
    bool writable() const { return db_ != nullptr; }

protected:
    bool persist(const std::map<std::string, Value>& changes) override;

private:
    SqliteStore() = default;
    bool openFile();
    bool load();
    void close();
    std::string path_;
    ::sqlite3* db_ = nullptr;
};

// The user's data folder for the game: $XDG_DATA_HOME/lapline, else ~/.local/share/lapline.
std::string defaultDataFolder();

}  // namespace lap
