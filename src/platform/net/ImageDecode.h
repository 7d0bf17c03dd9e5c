#pragma once
// Decoding a downloaded image (PNG, JPEG and the other formats stb_image reads) into a
// Texture, rows from the top, RGBA. The size the image declares is checked before any
// pixel is decoded, so a small file announcing a huge picture costs nothing.
#include <string>
#include <string_view>

#include "platform/ui/Ui.h"

namespace lap {

inline constexpr int kMaxImageSide = 4096;

// False (with `error`, `out` untouched) for data that is not an image, is corrupt, or
// declares more than maxSide pixels in either direction.
bool decodeImage(std::string_view bytes, Texture& out, std::string& error, int maxSide = kMaxImageSide);

}  // namespace lap
