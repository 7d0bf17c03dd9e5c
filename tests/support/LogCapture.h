/*
 * Adds a sink to the log that appends each message to a list, so a test can count the lines that
 * contain a given text.
 */
#pragma once
// Every log line while it lives, with the console kept quiet.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace lap::test {

struct LogCapture {
    std::vector<std::string> lines;
    int id;
    LogCapture() {
        log::setStderr(false);
        id = log::addSink([this](log::Level, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() {
        log::removeSink(id);
        log::setStderr(true);
    }
    // The sink holds this object's address, and a copy would remove the same id a second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    int count(std::string_view part) const {
        int n = 0;
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace lap::test
