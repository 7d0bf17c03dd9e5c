#pragma once
// The loading scene's bar: every frame it fills to the loader's progress and prints it as
// a percentage, to the hundredth as the loader logs it (0.5 in the log is "50%"). It reads
// the progress after the frame step, so the frame drawn shows the loader's latest. The row
// stays hidden while the loader waits before its load.
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap {

class LevelLoader;

class LoadingProgressBar : public Cloneable<LoadingProgressBar> {
public:
    Ref<LevelLoader> loader;
    Ref<RectTransform> fill;  // stretched from the left: its right anchor is the progress
    Ref<Text> percent;
    Ref<SceneObject> row;  // the label, percentage and bar: shown once the load has started

    void lateUpdate() override;
    void visitRefs(RefRemap& remap) override;
    // "50%" for 0.5; the same rounding as the loader's log line.
    static std::string percentText(float progress);
};

}  // namespace lap
