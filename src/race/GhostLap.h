#pragma once
// The best lap of a circuit as a recording of the player's car poses, one per physics
// step, kept in the data folder as `ghost-01.bin` / `ghost-02.bin`.
//
// The file: a 32-byte head (the magic "LGHO", the format version, the circuit number, the
// step length in seconds, the pose count, the lap time, a checksum over the head and the
// poses, and a zero word), then 28 bytes a pose (position x, y, z and rotation w, x, y, z
// as little-endian floats). It is written to a temporary file and renamed over the old
// one, so a cut-short save never leaves half a recording.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace lap::ghost {

inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeadBytes = 32;
inline constexpr size_t kPoseBytes = 28;

struct Pose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

struct Recording {
    int circuit = 0;    // 1 or 2
    float step = 0;     // seconds between poses
    float lapTime = 0;  // seconds, as the finish line counted the lap
    std::vector<Pose> poses;
};

// "ghost-01.bin" for the first circuit.
std::string fileName(int circuit);
std::string encode(const Recording& r);
// False with the reason when the bytes are not a whole recording of this version.
bool decode(std::string_view bytes, Recording& out, std::string& why);
// Writes through `<path>.part` and a rename. False with the reason when it could not.
bool save(const std::string& path, const Recording& r, std::string& error);

// Reads the recording at `path` for `circuit` recorded at `step`. Nothing when there is no
// file. A file that is damaged, of another version, circuit or step is renamed
// `<path>.set-aside-<time>`, said in one log line, and reads as nothing.
std::optional<Recording> load(const std::string& path, int circuit, float step);

// The pose `t` seconds into the lap, between the two recorded poses around it; the last
// pose past the end. The recording must not be empty.
Pose poseAt(const Recording& r, float t);

}  // namespace lap::ghost
