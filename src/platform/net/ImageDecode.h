#pragma once
// Decoding a downloaded image into a Texture, rows from the top, RGBA.
//
// Downloaded bytes are hostile until proven otherwise, so only PNG (libpng) and JPEG
// (libjpeg-turbo) are read, told apart by their signature before any decoder sees the
// data. The size the image declares is checked before any pixel is decoded, the decoder's
// memory is budgeted, and every failure comes back as a message: nothing here exits.
//
// ImageDecodeJob runs a decode on its own thread, so a slow picture never holds up a
// frame, and gives up once its time limit has passed.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/ui/Ui.h"

namespace lap {

inline constexpr int kMaxImageSide = 4096;

struct ImageLimits {
    int maxSide = kMaxImageSide;                // pixels in either direction
    int64_t maxPixels = int64_t(8) << 20;       // width * height
    size_t maxDecoderBytes = size_t(64) << 20;  // what the decoder itself may allocate
    int maxScans = 100;                         // progressive JPEG scans
};

enum class ImageFormat { Unknown, Png, Jpeg };

// By signature only: PNG's eight bytes, JPEG's start-of-image marker.
ImageFormat imageFormatOf(std::string_view bytes);

// False (with `error`, `out` untouched) for data that is not a PNG or JPEG, is corrupt,
// or is larger than the limits allow. `stop`, when given, is looked at before each row
// (and during JPEG's scans); once it returns true the decode ends with "stopped".
bool decodeImage(std::string_view bytes, Texture& out, std::string& error,
                 const ImageLimits& limits = {}, const std::function<bool()>& stop = {});

// One decode on a thread of its own. The owner polls done(); past `timeLimit` the job
// reports failure at once and the thread stops at its next row. The destructor asks the
// thread to stop and waits for it (at most one row).
class ImageDecodeJob {
public:
    ImageDecodeJob(std::string bytes, std::chrono::milliseconds timeLimit,
                   const ImageLimits& limits = {});
    ~ImageDecodeJob();
    ImageDecodeJob(const ImageDecodeJob&) = delete;
    ImageDecodeJob& operator=(const ImageDecodeJob&) = delete;

    bool done();
    // After done(): the picture, or null with the reason in error().
    TexturePtr texture();
    std::string error();

private:
    void run(std::string bytes, ImageLimits limits);

    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds timeLimit_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::mutex mutex_;
    bool timedOut_ = false;
    TexturePtr texture_;
    std::string error_;
    std::thread thread_;
};

}  // namespace lap
