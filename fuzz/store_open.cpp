// The records file: whatever is found on disk, opening it gives a working store.
#include <cstdint>

#include "FuzzFile.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (lap::log::setStderr(false), true);
    (void)quiet;
    const auto& folder = lap::fuzz::scratch();
    // Clearing comes before writing, so files left by the previous input cannot affect this one.
    folder.clear();
    folder.write("settings.db", data, size);
    {
        auto store = lap::SqliteStore::open(folder.path().string());
        if (!store) __builtin_trap();
        // Each key is read as both integer and float, whatever its stored type, to exercise the
        // conversions on damaged values.
        for (const auto& [key, value] : store->values()) {
            (void)store->getInt(key);
            (void)store->getFloat(key);
        }
        store->setInt("HasEndedRace01ATime", 1);
        store->save();
    }
    return 0;
}
