/*
 * Finds the game's data folder and reads files out of it. The first assetDir call searches with
 * the environment override and the program's own folder, then keeps the folder or the error text
 * for the rest of the run. assetPath builds on that answer, while readAssetFile opens whatever
 * path it is given. For assetDir, setProgramPath matters only if it is called before that first
 * search.
 */
#include "platform/core/AssetDir.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace lap {

namespace fs = std::filesystem;

namespace {

// The file every data folder has: finding it means the folder is the game's.
constexpr const char* kMarker = "cars.json";

std::string& startedAs() {
    static std::string path;
    return path;
}

bool holdsData(const std::string& dir) {
    // The error_code form makes a missing or unreachable folder answer false instead of throwing,
    // so the search moves on to the next candidate.
    std::error_code ec;
    return fs::is_regular_file(fs::path(dir) / kMarker, ec);
}

std::string tidy(const fs::path& p) {
    return p.lexically_normal().string();
}

}  // namespace

void setProgramPath(std::string argv0) {
    startedAs() = std::move(argv0);
}

std::string programDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        // No /proc (a bare chroot, say): the path the program was started by, or the
        // first program of that name on PATH, as the shell found it.
        const std::string& a = startedAs();
        if (a.empty()) return "";
        if (a.find('/') != std::string::npos) {
            exe = fs::absolute(a, ec);
        } else {
            const char* path = std::getenv("PATH");
            std::string dirs = path ? path : "";
            exe.clear();
            // For "/bin:/usr/bin" `at` takes 0 and 5, then 14, which is past the size of 13 and
            // ends the loop.
            for (size_t at = 0; at <= dirs.size();) {
                size_t end = std::min(dirs.find(':', at), dirs.size());
                fs::path candidate = fs::path(dirs.substr(at, end - at)) / a;
                // Empty entries are passed over, and since a directory can also pass X_OK, the
                // file type is checked too.
                if (end > at && ::access(candidate.c_str(), X_OK) == 0 &&
                    fs::is_regular_file(candidate, ec)) {
                    exe = fs::absolute(candidate, ec);
                    break;
                }
                at = end + 1;
            }
            if (exe.empty()) return "";
        }
        if (ec) return "";
    }
    return tidy(exe.parent_path());
}

const char* sourceAssetsFromBuild() {
    return LAPLINE_SOURCE_ASSETS;
}

AssetSearch searchAssetDir(const char* envOverride, const std::string& exeDir) {
    AssetSearch s;
    std::vector<std::string> candidates;
    // A non-empty override is the sole candidate: when it holds no data the search fails rather
    // than falling back to the other folders.
    if (envOverride && *envOverride) {
        candidates.push_back(envOverride);
    } else if (!exeDir.empty()) {
        candidates.push_back(tidy(fs::path(exeDir) / ".." / "share" / "lapline"));
        candidates.push_back(tidy(fs::path(exeDir) / LAPLINE_SOURCE_ASSETS));
    }
    for (const std::string& c : candidates) {
        s.tried.push_back(c);
        if (holdsData(c)) {
            s.dir = c;
            break;
        }
    }
    return s;
}

const std::string& assetDir() {
    static std::once_flag once;
    static std::string dir, error;
    // The lambda stores the error rather than throwing it: an exception leaving call_once would
    // keep the flag unset, and each later call would search again.
    std::call_once(once, [] {
        const char* env = std::getenv("LAPLINE_ASSETS");
        AssetSearch s = searchAssetDir(env, programDir());
        dir = s.dir;
        if (!dir.empty()) return;
        std::string where;
        for (const std::string& t : s.tried) where += (where.empty() ? "" : ", ") + t;
        if (env && *env)
            error = std::string(kMarker) + ": the game's data is not in LAPLINE_ASSETS=" + env;
        else
            error = std::string(kMarker) + ": the game's data is not found (looked in " +
                    (where.empty() ? std::string("no folder: the program's own place is unknown")
                                   : where) +
                    "); set LAPLINE_ASSETS=DIR to the folder that holds it";
    });
    if (dir.empty()) throw AssetError(error);
    return dir;
}

std::string assetPath(std::string_view relative) {
    return assetDir() + "/" + std::string(relative);
}

std::string readAssetFile(const std::string& path) {
    std::string name = fs::path(path).filename().string();
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw AssetError(name + ": is a folder, not a file (" + path + ")");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssetError(name + ": cannot be read (" + path + ")");
    // An empty file sets failbit on `text`, not on `in`, so it is returned as an empty string.
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw AssetError(name + ": cannot be read (" + path + ")");
    return text.str();
}

}  // namespace lap
