/*
 * Turns changes in the player's input and in the race's state into timestamped lines of text. The
 * engine's frame calls set frameTime_, then compare pause, rescue count and axes with the values
 * remembered from the last look. What differs goes through add(), which gathers tokens of one
 * frameTime_ in line_ and moves that line to text_ once the time changes. Nothing reaches the disk
 * until finish() is called.
 */
#include "app/InputRecorder.h"

#include <cstdio>

#include "app/ComponentLookup.h"
#include "platform/core/KeptFiles.h"
#include "platform/input/Input.h"
#include "race/Rescue.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

namespace {
constexpr const char* kAxisTokens[4] = {"Horizontal", "Vertical", "virtual.Horizontal",
                                        "virtual.Vertical"};
}  // namespace

InputRecorder::InputRecorder(Engine& engine, std::string path)
    : engine_(engine), path_(std::move(path)) {
    text_ = "# the player's input, recorded frame by frame\n";
    engine_.addSystem(this);
}

InputRecorder::~InputRecorder() {
    engine_.removeSystem(this);
}

void InputRecorder::add(const std::string& token) {
    // lineTime_ starts at -1, so the first token opens a line. A frame ending at 1500000
    // microseconds is written as t=1.500000.
    if (lineTime_ != frameTime_) {
        if (!line_.empty()) text_ += line_ + "\n";
        char t[32];
        std::snprintf(t, sizeof t, "t=%lld.%06lld",
                      static_cast<long long>(frameTime_ / kMicrosPerSecond),
                      static_cast<long long>(frameTime_ % kMicrosPerSecond));
        line_ = t;
        lineTime_ = frameTime_;
    }
    line_ += " " + token;
}

void InputRecorder::lookForActions(Engine& engine) {
    if (PlayMenuManager* menu = componentOn<PlayMenuManager>(engine, contract::kCanvas)) {
        // The exit question pauses a race by itself; the back key that asked it is recorded.
        bool asking = GameManager::GM && GameManager::GM->isWantingToExit;
        // The token marks a change in either direction, so resuming writes "pause" too.
        if (menu->paused != paused_ && !asking) add("pause");
        paused_ = menu->paused;
    } else {
        paused_ = false;
    }
    Rescue* rescue = componentOn<Rescue>(engine, contract::kEnvironment);
    if (rescue != rescue_) {
        // Another Rescue object starts its own count, so the old total must not hide its first
        // rescue.
        rescue_ = rescue;
        rescues_ = 0;
    }
    if (rescue && rescue->count(1) > rescues_) add("rescue");
    rescues_ = rescue ? rescue->count(1) : 0;
}

void InputRecorder::beginFrame(Engine& engine) {
    // The same clock as a played script: the frame's end, from the first frame's start.
    int64_t now = engine.time().unscaledMicros() + engine.currentFrameMicros();
    if (start_ < 0) start_ = now - engine.currentFrameMicros();
    frameTime_ = now - start_;
    // Pressed between frames (a click, a tap): it acts in this frame.
    lookForActions(engine);
    const Input* in = engine.service<Input>();
    if (!in) return;
    float now4[4] = {in->deviceAxis("Horizontal"), in->deviceAxis("Vertical"),
                     in->virtualAxis("Horizontal"), in->virtualAxis("Vertical")};
    for (int i = 0; i < 4; ++i) {
        // An exact compare from a start of 0: an axis left alone writes nothing.
        if (now4[i] == axes_[i]) continue;
        axes_[i] = now4[i];
        char token[64];
        // Nine significant digits bring a float back unchanged when read.
        std::snprintf(token, sizeof token, "%s=%.9g", kAxisTokens[i], double(now4[i]));
        add(token);
    }
    if (in->backDown) add("back");
}

void InputRecorder::endFrame(Engine& engine) {
    lookForActions(engine);
}

bool InputRecorder::finish(std::string& error) {
    // The line still open is added to a copy, so the recording itself stays as it was.
    std::string text = text_ + (line_.empty() ? "" : line_ + "\n");
    error = writeWholeFile(path_, text);
    return error.empty();
}

}  // namespace lap
