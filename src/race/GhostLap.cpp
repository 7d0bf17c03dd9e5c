/*
 * Turns a recording into file bytes and back. save() encodes and writes the whole file; load()
 * reads it, lets decode() check the bytes by themselves, then checks that the lap fits the circuit
 * and step length asked for. A file that fails either check is set aside and the caller gets
 * nothing, so it goes on as if no lap had been kept. Numbers are put together byte by byte, which
 * keeps the format independent of the machine's byte order.
 */
#include "race/GhostLap.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/KeptFiles.h"
#include "platform/core/Log.h"

namespace lap::ghost {
namespace {

constexpr char kMagic[4] = {'L', 'G', 'H', 'O'};

// Lowest byte first: 0x01020304 is written as 04 03 02 01.
void putWord(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}
void putFloat(std::string& s, float f) {
    uint32_t v;
    // Copies the bit pattern, so a float reads back exactly; a cast would convert the value and
    // lose its fraction.
    std::memcpy(&v, &f, 4);
    putWord(s, v);
}
// The caller must make sure that four bytes exist from at on. The uint8_t cast matters where char
// is signed: a byte of 0x80 or more would otherwise spread ones over the higher bits.
uint32_t word(std::string_view s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
    return v;
}
float floatAt(std::string_view s, size_t at) {
    uint32_t v = word(s, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// FNV-1a over the whole file with the checksum word read as zero.
constexpr size_t kSumAt = 24;
uint32_t checksum(std::string_view s) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < s.size(); ++i) {
        uint8_t b = (i >= kSumAt && i < kSumAt + 4) ? 0 : uint8_t(s[i]);
        h = (h ^ b) * 16777619u;
    }
    return h;
}

void setAside(const std::string& path, const std::string& why) {
    std::string aside = keepAside(path, ".set-aside-");
    if (aside.empty())
        log::warning("ghost lap " + path + ": " + why + "; ignored (could not be set aside)");
    else
        log::warning("ghost lap " + path + ": " + why + "; set aside as " + aside);
}

}  // namespace

std::string fileName(int circuit) {
    char name[32];
    std::snprintf(name, sizeof name, "ghost-%02d.bin", circuit);
    return name;
}

// The order of these writes fixes the offsets decode() reads: version 4, circuit 8, step 12, count
// 16, lap time 20, checksum 24, poses from 32. A change here needs the same change there and a new
// version number.
std::string encode(const Recording& r) {
    std::string s;
    s.reserve(kHeadBytes + kPoseBytes * r.poses.size());
    s.append(kMagic, 4);
    putWord(s, kVersion);
    putWord(s, uint32_t(r.circuit));
    putFloat(s, r.step);
    putWord(s, uint32_t(r.poses.size()));
    putFloat(s, r.lapTime);
    putWord(s, 0);  // checksum, filled below
    putWord(s, 0);
    for (const Pose& p : r.poses) {
        putFloat(s, p.position.x);
        putFloat(s, p.position.y);
        putFloat(s, p.position.z);
        putFloat(s, p.rotation.w);
        putFloat(s, p.rotation.x);
        putFloat(s, p.rotation.y);
        putFloat(s, p.rotation.z);
    }
    // Summed while the checksum word is still zero, then patched in place; checksum() skips that
    // word's value, so the reader gets the same sum.
    uint32_t sum = checksum(s);
    for (int i = 0; i < 4; ++i) s[kSumAt + i] = char((sum >> (8 * i)) & 0xff);
    return s;
}

bool decode(std::string_view s, Recording& out, std::string& why) {
    if (s.size() < kHeadBytes || std::memcmp(s.data(), kMagic, 4) != 0) {
        why = "not a ghost lap";
        return false;
    }
    // Tested before size and checksum, so a file in another format is reported as such and not as
    // damaged.
    if (uint32_t v = word(s, 4); v != kVersion) {
        why =
            "format version " + std::to_string(v) + ", this game reads " + std::to_string(kVersion);
        return false;
    }
    uint32_t count = word(s, 16);
    // The head check above keeps the subtraction from wrapping. Dividing the real size, not
    // multiplying the stated count, means a damaged count cannot overflow or cause a huge resize:
    // 116 bytes hold (116 - 32) / 28 = 3 poses.
    if ((s.size() - kHeadBytes) / kPoseBytes != count ||
        (s.size() - kHeadBytes) % kPoseBytes != 0) {
        why = "cut short or too long";
        return false;
    }
    if (checksum(s) != word(s, kSumAt)) {
        why = "damaged (checksum)";
        return false;
    }
    Recording r;
    r.circuit = int(word(s, 8));
    r.step = floatAt(s, 12);
    r.lapTime = floatAt(s, 20);
    // Written as a negation so that a NaN step fails as well.
    if (!(r.step > 0) || !std::isfinite(r.lapTime)) {
        why = "damaged (step or lap time)";
        return false;
    }
    r.poses.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        size_t at = kHeadBytes + kPoseBytes * i;
        Pose& p = r.poses[i];
        p.position = {floatAt(s, at), floatAt(s, at + 4), floatAt(s, at + 8)};
        p.rotation = Quat(floatAt(s, at + 12), floatAt(s, at + 16), floatAt(s, at + 20),
                          floatAt(s, at + 24));
    }
    // Assigned after the last check, so out is untouched whenever false is returned.
    out = std::move(r);
    return true;
}

bool save(const std::string& path, const Recording& r, std::string& error) {
    error = writeWholeFile(path, encode(r));
    return error.empty();
}

std::optional<Recording> load(const std::string& path, int circuit, float step) {
    std::ifstream f(path, std::ios::binary);
    // A missing file is the normal state before a first record, so it passes without a warning.
    if (!f) return std::nullopt;
    std::stringstream buf;
    buf << f.rdbuf();
    // Closed before setAside may rename it, as some systems refuse to rename an open file.
    f.close();
    std::string bytes = buf.str();
    Recording r;
    std::string why;
    if (!decode(bytes, r, why)) {
        setAside(path, why);
        return std::nullopt;
    }
    if (r.circuit != circuit) {
        setAside(path, "recorded on circuit " + std::to_string(r.circuit));
        return std::nullopt;
    }
    // Playback advances one pose per physics step, so a lap recorded at 0.02 s would run at double
    // speed at 0.01 s. The tolerance only absorbs float rounding.
    if (std::fabs(r.step - step) > 1e-6f || r.poses.empty()) {
        setAside(path, r.poses.empty() ? "no poses" : "recorded at another step length");
        return std::nullopt;
    }
    return r;
}

Pose poseAt(const Recording& r, float t) {
    // With a step of 0.02, t = 0.05 gives 2.5: halfway between poses 2 and 3. A negative t is held
    // at the first pose.
    float at = std::max(0.0f, t / r.step);
    size_t i = size_t(at);
    if (i + 1 >= r.poses.size()) return r.poses.back();
    float f = at - float(i);
    const Pose& a = r.poses[i];
    const Pose& b = r.poses[i + 1];
    return {glm::mix(a.position, b.position, f), glm::slerp(a.rotation, b.rotation, f)};
}

}  // namespace lap::ghost
