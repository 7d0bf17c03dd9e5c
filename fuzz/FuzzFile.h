#pragma once
// For the readers that take a path: each input is written to one file in a private
// temporary folder, made once per fuzzing process and removed at its end.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lap::fuzz {

class ScratchFolder {
public:
    ScratchFolder() {
        // Memory-backed when there is such a folder: a file is written for every input.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "lapline-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

    // Empties the folder (readers may leave files beside theirs, kept copies and the like).
    void clear() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }

    std::string write(const std::string& name, const uint8_t* data, size_t size) const {
        const std::string file = (path_ / name).string();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out) std::abort();
        return file;
    }

private:
    std::filesystem::path path_;
};

inline const ScratchFolder& scratch() {
    static ScratchFolder folder;
    return folder;
}

}  // namespace lap::fuzz
