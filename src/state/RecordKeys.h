#pragma once
// The record key table: every key the game keeps in the settings store, in table order,
// with its type, the GameManager field it fills, its default, what kind of record it is
// and the range of its meaningful values.
//
// Kinds: a counter adds what this run added to what the file holds; a best value (race
// and lap times, places; lower is better, 0 is "none yet") is kept only when it beats the
// stored one, and a time's minutes, seconds and hundredths go with their time; the
// quality level is a setting (the last save wins). A stored value outside its range reads
// as the default.
#include <array>
#include <climits>
#include <string>
#include <string_view>

#include "platform/core/Require.h"
#include "platform/store/SettingsStore.h"
#include "state/GameManager.h"

namespace lap::records {

struct RecordKey {
    std::string_view key;
    int GameManager::*intField;      // set for int keys
    float GameManager::*floatField;  // set for float keys
    int intDefault;
    StoreRule::Kind kind;
    double min, max;
    std::string_view leader;  // for a time's minutes, seconds and hundredths: its time
    bool isFloat() const { return floatField != nullptr; }
};

inline constexpr int kKeyCount = 31;

inline const std::array<RecordKey, kKeyCount>& table() {
    using G = GameManager;
    constexpr auto kBest = StoreRule::Kind::Lowest, kCounter = StoreRule::Kind::Counter,
                   kPart = StoreRule::Kind::Follows, kSetting = StoreRule::Kind::Setting;
    constexpr double kDay = 24 * 3600;
    static const std::array<RecordKey, kKeyCount> rows = {{
        {"Race01LastTimeTotal", nullptr, &G::race01LastTimeTotal, 0, kBest, 0, kDay, {}},
        {"Race02LastTimeTotal", nullptr, &G::race02LastTimeTotal, 0, kBest, 0, kDay, {}},
        {"Race01LastLapTime", nullptr, &G::race01LastLapTime, 0, kBest, 0, kDay, {}},
        {"Race02LastLapTime", nullptr, &G::race02LastLapTime, 0, kBest, 0, kDay, {}},
        {"HasEndedRace01ATime", &G::hasEndedRace01ATime, nullptr, 0, kCounter, 0, INT_MAX, {}},
        {"HasEndedRace02ATime", &G::hasEndedRace02ATime, nullptr, 0, kCounter, 0, INT_MAX, {}},
        {"HasEndedALapRace01ATime",
         &G::hasEndedALapRace01ATime,
         nullptr,
         0,
         kCounter,
         0,
         INT_MAX,
         {}},
        {"HasEndedALapRace02ATime",
         &G::hasEndedALapRace02ATime,
         nullptr,
         0,
         kCounter,
         0,
         INT_MAX,
         {}},
        {"RecordMinutesNumber_Race01", &G::race01MinutesNumber, nullptr, 0, kPart, 0, 1440,
         "Race01LastTimeTotal"},
        {"RecordSecondsNumber_Race01", &G::race01SecondsNumber, nullptr, 0, kPart, 0, 59,
         "Race01LastTimeTotal"},
        {"RecordMillisecondsNumber_Race01", &G::race01MillisecondsNumber, nullptr, 0, kPart, 0, 99,
         "Race01LastTimeTotal"},
        {"RecordMinutesNumber_Race01BestLap", &G::race01BestLapMinutesNumber, nullptr, 0, kPart, 0,
         1440, "Race01LastLapTime"},
        {"RecordSecondsNumber_Race01BestLap", &G::race01BestLapSecondsNumber, nullptr, 0, kPart, 0,
         59, "Race01LastLapTime"},
        {"RecordMillisecondsNumber_Race01BestLap", &G::race01BestLapMillisecondsNumber, nullptr, 0,
         kPart, 0, 99, "Race01LastLapTime"},
        {"RecordMinutesNumber_Race02", &G::race02MinutesNumber, nullptr, 0, kPart, 0, 1440,
         "Race02LastTimeTotal"},
        {"RecordSecondsNumber_Race02", &G::race02SecondsNumber, nullptr, 0, kPart, 0, 59,
         "Race02LastTimeTotal"},
        {"RecordMillisecondsNumber_Race02", &G::race02MillisecondsNumber, nullptr, 0, kPart, 0, 99,
         "Race02LastTimeTotal"},
        {"RecordMinutesNumber_Race02BestLap", &G::race02BestLapMinutesNumber, nullptr, 0, kPart, 0,
         1440, "Race02LastLapTime"},
        {"RecordSecondsNumber_Race02BestLap", &G::race02BestLapSecondsNumber, nullptr, 0, kPart, 0,
         59, "Race02LastLapTime"},
        {"RecordMillisecondsNumber_Race02BestLap", &G::race02BestLapMillisecondsNumber, nullptr, 0,
         kPart, 0, 99, "Race02LastLapTime"},
        {"PlayerPosition_Race01", &G::playerPositionRace01, nullptr, 0, kBest, 0, 5, {}},
        {"PlayerPosition_Race02", &G::playerPositionRace02, nullptr, 0, kBest, 0, 5, {}},
        {"QualityLevel", &G::qualityLevel, nullptr, 2, kSetting, 0, 2, {}},
        {"MusicVolume", &G::musicVolume, nullptr, 100, kSetting, 0, 100, {}},
        {"EffectsVolume", &G::effectsVolume, nullptr, 100, kSetting, 0, 100, {}},
        {"FullScreen", &G::fullScreen, nullptr, 0, kSetting, 0, 1, {}},
        {"SteeringSensitivity", &G::steeringSensitivity, nullptr, 100, kSetting, 50, 200, {}},
        {"StickDeadZone", &G::stickDeadZone, nullptr, 15, kSetting, 0, 50, {}},
        {"CarSelected", &G::carSelected, nullptr, 0, kSetting, 0, 2, {}},
        {"GhostCar", &G::ghostCar, nullptr, 1, kSetting, 0, 1, {}},
        {"SpeedSteering", &G::speedSteering, nullptr, 0, kSetting, 0, 1, {}},
    }};
    return rows;
}

// Hands every row's kind and range to the store.
inline void declareTo(SettingsStore& store) {
    for (const RecordKey& row : table()) {
        StoreRule rule;
        rule.kind = row.kind;
        rule.min = row.min;
        rule.max = row.max;
        rule.defaultValue = row.intDefault;
        rule.leader = std::string(row.leader);
        store.declare(std::string(row.key), rule);
    }
}

// The key a record field is kept under in the settings store.
inline std::string recordKey(int GameManager::*field) {
    for (const RecordKey& row : table())
        if (row.intField == field) return std::string(row.key);
    throw MissingCollaborator("record key of a game state field");
}
inline std::string recordKey(float GameManager::*field) {
    for (const RecordKey& row : table())
        if (row.floatField == field) return std::string(row.key);
    throw MissingCollaborator("record key of a game state field");
}

// Row numbers (1-based, as in the table) in the order SaveAllRecords writes them:
// rows 1-8, the two place records, rows 9-20, then the settings.
inline constexpr std::array<int, kKeyCount> kSaveOrder = {
    1,  2,  3,  4,  5,  6,  7,  8,  21, 22, 9,  10, 11, 12, 13, 14,
    15, 16, 17, 18, 19, 20, 23, 24, 25, 26, 27, 28, 29, 30, 31};

}  // namespace lap::records
