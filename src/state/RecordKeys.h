#pragma once
// The record key table: every key the game keeps in the settings store, in table order,
// with its type, the GameManager field it fills and its default.
#include <array>
#include <string>
#include <string_view>

#include "platform/core/Require.h"
#include "state/GameManager.h"

namespace lap::records {

struct RecordKey {
    std::string_view key;
    int GameManager::*intField;      // set for int keys
    float GameManager::*floatField;  // set for float keys
    int intDefault;
    bool isFloat() const { return floatField != nullptr; }
};

inline constexpr int kKeyCount = 23;

inline const std::array<RecordKey, kKeyCount>& table() {
    using G = GameManager;
    static const std::array<RecordKey, kKeyCount> rows = {{
        {"Race01LastTimeTotal", nullptr, &G::race01LastTimeTotal, 0},
        {"Race02LastTimeTotal", nullptr, &G::race02LastTimeTotal, 0},
        {"Race01LastLapTime", nullptr, &G::race01LastLapTime, 0},
        {"Race02LastLapTime", nullptr, &G::race02LastLapTime, 0},
        {"HasEndedRace01ATime", &G::hasEndedRace01ATime, nullptr, 0},
        {"HasEndedRace02ATime", &G::hasEndedRace02ATime, nullptr, 0},
        {"HasEndedALapRace01ATime", &G::hasEndedALapRace01ATime, nullptr, 0},
        {"HasEndedALapRace02ATime", &G::hasEndedALapRace02ATime, nullptr, 0},
        {"RecordMinutesNumber_Race01", &G::race01MinutesNumber, nullptr, 0},
        {"RecordSecondsNumber_Race01", &G::race01SecondsNumber, nullptr, 0},
        {"RecordMillisecondsNumber_Race01", &G::race01MillisecondsNumber, nullptr, 0},
        {"RecordMinutesNumber_Race01BestLap", &G::race01BestLapMinutesNumber, nullptr, 0},
        {"RecordSecondsNumber_Race01BestLap", &G::race01BestLapSecondsNumber, nullptr, 0},
        {"RecordMillisecondsNumber_Race01BestLap", &G::race01BestLapMillisecondsNumber, nullptr, 0},
        {"RecordMinutesNumber_Race02", &G::race02MinutesNumber, nullptr, 0},
        {"RecordSecondsNumber_Race02", &G::race02SecondsNumber, nullptr, 0},
        {"RecordMillisecondsNumber_Race02", &G::race02MillisecondsNumber, nullptr, 0},
        {"RecordMinutesNumber_Race02BestLap", &G::race02BestLapMinutesNumber, nullptr, 0},
        {"RecordSecondsNumber_Race02BestLap", &G::race02BestLapSecondsNumber, nullptr, 0},
        {"RecordMillisecondsNumber_Race02BestLap", &G::race02BestLapMillisecondsNumber, nullptr, 0},
        {"PlayerPosition_Race01", &G::playerPositionRace01, nullptr, 0},
        {"PlayerPosition_Race02", &G::playerPositionRace02, nullptr, 0},
        {"QualityLevel", &G::qualityLevel, nullptr, 2},
    }};
    return rows;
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
// rows 1-8, the two place records, rows 9-20, then the quality level.
inline constexpr std::array<int, kKeyCount> kSaveOrder = {1,  2,  3,  4,  5,  6,  7,  8,  21, 22, 9, 10,
                                                          11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23};

}  // namespace lap::records
