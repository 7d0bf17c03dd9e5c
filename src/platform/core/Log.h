#pragma once
// The diagnostic log: one line per message, with a level, to stderr and optionally to a
// file. Tests can attach a sink to read what was written.
#include <functional>
#include <string>
#include <string_view>

namespace lap::log {

enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

void setLevel(Level minimum);
Level level();
// Also append every line to this file (empty path: stop).
bool setFile(const std::string& path);
// Keep stderr quiet (tests); sinks and the file still receive every line.
void setStderr(bool on);
// A sink receives every message at or above the level. Returns an id for removeSink.
int addSink(std::function<void(Level, std::string_view)> sink);
void removeSink(int id);

void write(Level lvl, std::string_view message);
inline void debug(std::string_view m) {
    write(Level::Debug, m);
}
inline void info(std::string_view m) {
    write(Level::Info, m);
}
inline void warning(std::string_view m) {
    write(Level::Warning, m);
}
inline void error(std::string_view m) {
    write(Level::Error, m);
}

const char* levelName(Level lvl);

}  // namespace lap::log
