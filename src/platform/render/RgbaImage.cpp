/*
 * Saves a picture as a PNG, logging the path and returning false on failure.
 */
#include "platform/render/RgbaImage.h"

#include <stb_image_write.h>

#include "platform/core/Log.h"

namespace lap {

bool writePng(const std::string& path, const RgbaImage& image) {
    // The encoder reads height rows of width * 4 bytes, so a shorter buffer would be overrun.
    if (image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) {
        log::error("screenshot: no picture to write to " + path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                        image.width * 4)) {
        log::error("screenshot: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace lap
