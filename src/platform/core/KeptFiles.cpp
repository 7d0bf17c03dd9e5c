/*
 * Puts a whole file in place, or moves an unusable one out of the way, by renaming, so a name
 * never points at half-moved content. Both functions report through the returned string, with
 * opposite senses: empty means success from writeWholeFile but failure from keepAside.
 */
#include "platform/core/KeptFiles.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace lap {

std::string writeWholeFile(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".part";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        // Pushes the buffered bytes out now, so that a full disk shows in the test below; the
        // destructor that closes the stream before the rename would report nothing.
        f.flush();
        if (!f) {
            std::remove(temp.c_str());
            return path + ": cannot be written";
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::string why = path + ": cannot be written (" + std::strerror(errno) + ")";
        std::remove(temp.c_str());
        return why;
    }
    return "";
}

std::string keepAside(const std::string& path, const std::string& tag) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + tag + stamp;
    // Tries the plain name, then "-2" up to "-999". Only a taken name moves on to the next; other
    // failures end the search.
    for (int n = 1; n < 1000; ++n) {
        std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            if (errno != EINVAL && errno != ENOSYS) return "";
            // A file system without the no-replace rename: look first.
            if (fs::exists(aside, ec)) continue;
            fs::rename(path, aside, ec);
            if (ec) return "";
        }
        return aside;
    }
    return "";
}

}  // namespace lap
