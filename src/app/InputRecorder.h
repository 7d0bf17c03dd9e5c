#pragma once
// Writes what the player did as an input script (InputScript.h), one line for each frame
// in which something changed, so the race can be run again headless with
// `--input-script`: the driving axes as the car reads them through the frame (device and
// on-screen sides apart), the back key, and the pauses and rescues the player asked for
// by any means (keys, buttons, losing the window, the autopilot). Times count from the
// run's first frame, as a played script's do, so a headless recording replays exactly.
#include <string>

#include "platform/core/Engine.h"

namespace lap {

class InputRecorder : public EngineSystem {
public:
    // Add it after the device input feeder: it reads what the feeder wrote for the frame.
    InputRecorder(Engine& engine, std::string path);
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    void beginFrame(Engine& engine) override;
    void endFrame(Engine& engine) override;
    // Writes the script; false with `error` when the file cannot be written.
    bool finish(std::string& error);
    const std::string& text() const { return text_; }

private:
    // Pauses and rescues that happened since the last look, stamped with `frameTime`.
    void lookForActions(Engine& engine);
    void add(const std::string& token);

    Engine& engine_;
    std::string path_;
    std::string text_;
    std::string line_;  // tokens of the frame being recorded
    int64_t start_ = -1, frameTime_ = 0, lineTime_ = -1;
    float axes_[4] = {0, 0, 0, 0};
    bool paused_ = false;
    const void* rescue_ = nullptr;
    int rescues_ = 0;
};

}  // namespace lap
