#pragma once
// Counts the errors written to the log while it lives (a screen that opens cleanly writes
// none: every lookup its controllers make finds what the builder put there).
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace lap::screentest {

struct ErrorCount {
    std::vector<std::string> errors;
    int id;
    ErrorCount() {
        id = log::addSink([this](log::Level l, std::string_view m) {
            if (l == log::Level::Error) errors.emplace_back(m);
        });
    }
    ~ErrorCount() { log::removeSink(id); }
    std::string first() const { return errors.empty() ? std::string() : errors.front(); }
};

}  // namespace lap::screentest
