#include "platform/net/ImageDecode.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace lap {

bool decodeImage(std::string_view bytes, Texture& out, std::string& error, int maxSide) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) {
        error = "no image data";
        return false;
    }
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = int(bytes.size());
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &comp)) {
        error = std::string("not an image (") + stbi_failure_reason() + ")";
        return false;
    }
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " is larger than " +
                std::to_string(maxSide) + " x " + std::to_string(maxSide);
        return false;
    }
    int dw = 0, dh = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, len, &dw, &dh, &comp, 4);
    if (!pixels) {
        error = std::string("corrupt image (") + stbi_failure_reason() + ")";
        return false;
    }
    if (dw != w || dh != h) {
        stbi_image_free(pixels);
        error = "image decoded to another size than it declared";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    ++out.revision;
    stbi_image_free(pixels);
    return true;
}

}  // namespace lap
