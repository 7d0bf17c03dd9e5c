// A flow script for headless runs.
#include <cstdint>
#include <string_view>

#include "app/FlowScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lap::FlowScript script;
    std::string error;
    // A refusal that leaves the message empty traps, so the fuzzer keeps that input; an accepted
    // script's message is not checked.
    if (!lap::FlowScript::parse(std::string_view(reinterpret_cast<const char*>(data), size), script,
                                error) &&
        error.empty())
        __builtin_trap();
    return 0;
}
