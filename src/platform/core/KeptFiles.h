#pragma once

#include <string>
#include <string_view>

namespace lap {

// Writes the whole file through a temporary one beside it and a rename, so a reader (or a
// kill half-way) never sees half a file. Returns "" on success, or the reason
// ("PATH: cannot be written ...").
std::string writeWholeFile(const std::string& path, std::string_view bytes);

// Moves a file the game will not use aside, as PATH + tag + the local time, with "-2", "-3"...
// after it when that name is taken: never over an earlier kept file, even one another copy of
// the game kept at the same second. Returns the kept name, or "" when the file could not be
// moved.
std::string keepAside(const std::string& path, const std::string& tag);

}  // namespace lap
