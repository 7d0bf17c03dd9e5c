/*
 * Filters each message by level and sends it to stderr, a file and the attached sinks. The
 * settings live in one shared state, and its mutex is held for the whole of a write, so lines from
 * different threads do not mix and the outputs cannot change half-way through.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace lap::log {
namespace {
struct State {
    std::mutex mutex;
    Level minimum = Level::Info;
    bool toStderr = true;
    std::FILE* file = nullptr;
    std::map<int, std::function<void(Level, std::string_view)>> sinks;
    int nextId = 1;
};
// Built at the first call, so code that logs during static initialisation finds it ready.
State& state() {
    static State s;
    return s;
}
}  // namespace

const char* levelName(Level lvl) {
    switch (lvl) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
        default:
            return "off";
    }
}

void setLevel(Level minimum) {
    std::lock_guard lock(state().mutex);
    state().minimum = minimum;
}
Level level() {
    return state().minimum;
}

bool setFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The old file is closed before the new one is tried, so a failed open leaves no log file at
    // all.
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void setStderr(bool on) {
    std::lock_guard lock(state().mutex);
    state().toStderr = on;
}

int addSink(std::function<void(Level, std::string_view)> sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void removeSink(int id) {
    std::lock_guard lock(state().mutex);
    state().sinks.erase(id);
}

void write(Level lvl, std::string_view message) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (lvl < s.minimum) return;
    if (s.toStderr)
        std::fprintf(stderr, "[%s] %.*s\n", levelName(lvl), int(message.size()), message.data());
    if (s.file) {
        std::fprintf(s.file, "[%s] %.*s\n", levelName(lvl), int(message.size()), message.data());
        // Flushed line by line, so that the last messages before a crash are in the file.
        std::fflush(s.file);
    }
    // Sinks run in the order they were added, with the mutex still held: a sink must not log or
    // add or remove sinks, as the lock is not recursive.
    for (auto& [id, sink] : s.sinks) sink(lvl, message);
}

}  // namespace lap::log
