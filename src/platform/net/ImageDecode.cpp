/*
 * Turns PNG or JPEG bytes into an RGBA Texture, either directly through decodeImage or on a thread
 * owned by an ImageDecodeJob. The signature picks the reader, which checks the declared size and
 * then drives libpng or libjpeg through callbacks that carry the memory budget, the stop test and
 * the error text. Both libraries leave by longjmp, so each has an inner function that holds the
 * setjmp and an outer one that owns the pixels and fills the Texture only on success. A job shares
 * its result between the two threads under one mutex, and a timeout outranks whatever the decode
 * delivers later.
 */
#include "platform/net/ImageDecode.h"

// clang-format off
#include <cstdio>   // jpeglib.h needs FILE first
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lap {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The size check shared by both formats, before a single pixel is decoded.
bool sizeAllowed(uint64_t w, uint64_t h, const ImageLimits& limits, std::string& error) {
    // Both sides are capped before they are multiplied, and the product is taken in 64 bits, so it
    // cannot wrap. With the default limits 4096 x 2048 is exactly 8388608 pixels and passes, while
    // 4096 x 2049 is refused.
    if (w == 0 || h == 0) {
        error = "image without pixels";
        return false;
    }
    if (w > uint64_t(limits.maxSide) || h > uint64_t(limits.maxSide)) {
        error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " is larger than " +
                std::to_string(limits.maxSide) + " x " + std::to_string(limits.maxSide);
        return false;
    }
    if (w * h > uint64_t(limits.maxPixels)) {
        error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " has more than " +
                std::to_string(limits.maxPixels) + " pixels";
        return false;
    }
    return true;
}

std::string overMemory(const char* format, const ImageLimits& limits) {
    return std::string(format) + " needs more decoder memory than the " +
           std::to_string(limits.maxDecoderBytes >> 10) + " KiB allowed";
}

// ---- PNG -------------------------------------------------------------------------
// libpng reports errors by longjmp, so the functions between setjmp and the library keep
// only plain data: the message goes into a fixed buffer, the pixels into the caller's.

struct PngContext {
    // One decode's state, handed to libpng as its error, memory and read pointer alike, so every
    // callback reaches the same record. Two rules hold throughout: pos never exceeds size, and
    // used never exceeds budget, which keeps the subtractions in pngRead and pngMalloc from
    // wrapping.
    const unsigned char* data;
    size_t size, pos;
    size_t budget, used;
    const std::function<bool()>* stop;
    bool overBudget;
    char message[160];
};

constexpr size_t kAllocHeader = 16;  // keeps the blocks as aligned as malloc's

// Counts what libpng holds at the moment against the budget. The size is stored in front of the
// block because pngFree is given only the pointer and must know how much to give back. The second
// test keeps n + kAllocHeader from overflowing; the header itself is not counted.
png_voidp pngMalloc(png_structp png, png_alloc_size_t n) {
    auto* c = static_cast<PngContext*>(png_get_mem_ptr(png));
    if (n > c->budget - c->used || n > SIZE_MAX - kAllocHeader) {
        c->overBudget = true;
        return nullptr;  // libpng gives up with "Out of memory"
    }
    auto* block = static_cast<unsigned char*>(std::malloc(n + kAllocHeader));
    if (!block) return nullptr;
    std::memcpy(block, &n, sizeof n);
    c->used += n;
    return block + kAllocHeader;
}

void pngFree(png_structp png, png_voidp p) {
    if (!p) return;
    auto* c = static_cast<PngContext*>(png_get_mem_ptr(png));
    unsigned char* block = static_cast<unsigned char*>(p) - kAllocHeader;
    size_t n;
    std::memcpy(&n, block, sizeof n);
    c->used -= n;
    std::free(block);
}

// libpng requires that an error handler does not return. The text is copied, cut to the buffer if
// need be, because readPng needs it after the jump.
[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* c = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(c->message, sizeof c->message, "%s", message);
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr; a file that only causes warnings
// still decodes.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t n) {
    auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when all n bytes are there.
    if (n > c->size - c->pos) png_error(png, "the image data ends early");
    std::memcpy(out, c->data + c->pos, n);
    c->pos += n;
}

// Decodes into a buffer the caller has sized as w * h * 4 bytes. Every failure after the setjmp,
// the checks made here included, goes through pngError and comes back at that setjmp, where both
// libpng structs are released.
bool decodePng(PngContext& c, unsigned char* pixels, uint32_t w, uint32_t h, int maxSide) {
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &c, pngError, pngWarning, &c,
                                               pngMalloc, pngFree);
    if (!png) {
        std::snprintf(c.message, sizeof c.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(c.message, sizeof c.message, "out of memory");
        return false;
    }
    // png and info are not changed after this point, so their values are still defined when a
    // longjmp returns here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &c, pngRead);
    png_set_user_limits(png, png_uint_32(maxSide), png_uint_32(maxSide));
    png_set_chunk_cache_max(png, 64);        // ancillary chunks kept
    png_set_chunk_malloc_max(png, 1 << 20);  // and the size of any one of them
    png_read_info(png, info);

    png_uint_32 iw = 0, ih = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(png, info, &iw, &ih, &depth, &color, &interlace, nullptr, nullptr);
    // The buffer was sized from the header readPng parsed itself, so libpng has to agree on the
    // size before any row is written.
    if (iw != w || ih != h) png_error(png, "the header changed its size");
    // From here every colour type is brought to four 8-bit channels. A 1-bit grey image is widened
    // to 8 bits, turned into RGB and given a filler; a palette image with tRNS becomes RGB plus
    // its own alpha and needs no filler.
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Only images without any alpha of their own get the fourth byte, set to opaque.
    if (!(color & PNG_COLOR_MASK_ALPHA) && !transparency)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Seven passes for an interlaced file, otherwise one. It has to be requested before
    // png_read_update_info, which fixes the row layout.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Rows are placed w * 4 bytes apart, so a longer row would run into the next one and, at the
    // bottom, past the buffer.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row layout");

    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < h; ++y) {
            // An empty std::function throws when called, and decodeImage's default stop is empty,
            // hence the first test.
            if (*c.stop && (*c.stop)()) png_error(png, "stopped");
            png_read_row(png, pixels + size_t(y) * w * 4, nullptr);
        }
    // The rest of the file (text, the end marker) is not needed for the picture.
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool readPng(std::string_view bytes, Texture& out, std::string& error, const ImageLimits& limits,
             const std::function<bool()>& stop) {
    // The header is read here, before libpng: signature, then IHDR (length 13) first.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // 33 bytes are the 8 of the signature plus the IHDR chunk: 4 length, 4 type, 13 data, 4
    // checksum. That puts the length at 8, the type at 12, the width at 16 and the height at 20.
    if (bytes.size() < 33 || bigEndian32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) {
        error = "corrupt PNG (no image header)";
        return false;
    }
    const uint32_t w = bigEndian32(p + 16), h = bigEndian32(p + 20);
    if (!sizeAllowed(w, h, limits, error)) return false;

    // This buffer is allocated outside pngMalloc and does not count towards maxDecoderBytes;
    // sizeAllowed is what bounds it, to 32 MiB with the default limits.
    std::vector<unsigned char> pixels(size_t(w) * h * 4);
    PngContext c{p, bytes.size(), 0, limits.maxDecoderBytes, 0, &stop, false, {}};
    if (!decodePng(c, pixels.data(), w, h, limits.maxSide)) {
        error = c.overBudget ? overMemory("PNG", limits)
                             : std::string("corrupt PNG (") + c.message + ")";
        return false;
    }
    out.width = int(w);
    out.height = int(h);
    out.rgba = std::move(pixels);
    ++out.revision;
    return true;
}

// ---- JPEG ------------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: the callbacks get a pointer to pub and cast it back to the whole
    // JpegError. JpegProgress relies on the same layout.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct JpegProgress {
    jpeg_progress_mgr pub;
    int maxScans;
    const std::function<bool()>* stop;
};

[[noreturn]] void jpegFail(j_common_ptr cinfo, const char* message) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    std::snprintf(e->message, sizeof e->message, "%s", message);
    std::longjmp(e->jump, 1);
}

// Takes the place of libjpeg's default error_exit, which ends the process.
[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings stay quiet, except the end of the data: libjpeg would fill the rest grey.
void jpegEmit(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        jpegFail(cinfo, "the image data ends early");
    if (level < 0) ++cinfo->err->num_warnings;
}

// For a progressive file jpeg_start_decompress reads all scans before the first row comes out, so
// the stop test in decodeJpeg's row loop would come too late. libjpeg calls this monitor during
// that work, which is why the scan count and stop are tested here too.
void jpegProgress(j_common_ptr cinfo) {
    auto* p = reinterpret_cast<JpegProgress*>(cinfo->progress);
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > p->maxScans) jpegFail(cinfo, "too many progressive scans");
    if (*p->stop && (*p->stop)()) jpegFail(cinfo, "stopped");
}

// libjpeg reports errors by longjmp too: nothing with a destructor lives in this frame
// across a library call, and the pixels belong to the caller.
bool decodeJpeg(std::string_view bytes, const ImageLimits& limits,
                const std::function<bool()>& stop, std::vector<unsigned char>& pixels, int& width,
                int& height, std::string& error) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegProgress progress;
    std::memset(&cinfo, 0, sizeof cinfo);
    // Set before jpeg_create_decompress, which may already report an error through it.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.emit_message = jpegEmit;
    err.message[0] = 0;
    progress.pub.progress_monitor = jpegProgress;
    progress.maxScans = limits.maxScans;
    progress.stop = &stop;

    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        // Past the memory limit libjpeg asks for a backing store, which it does not have.
        const int code = err.pub.msg_code;
        error = code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY
                    ? overMemory("JPEG", limits)
                    : std::string("corrupt JPEG (") + err.message + ")";
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // The memory manager exists only after creation, and creation clears the struct, so the limit
    // and the progress monitor are set afterwards.
    cinfo.mem->max_memory_to_use = long(limits.maxDecoderBytes);
    cinfo.progress = &progress.pub;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    // The header first: nothing is allocated for pixels before its size is checked.
    jpeg_read_header(&cinfo, TRUE);
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height, limits, error)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Has to come after jpeg_read_header, which chooses a default colour space, and before
    // jpeg_start_decompress, which fixes the output. This libjpeg-turbo format writes an opaque
    // fourth byte.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height ||
        cinfo.output_components != 4)
        jpegFail(reinterpret_cast<j_common_ptr>(&cinfo), "unexpected output layout");
    width = int(cinfo.output_width);
    height = int(cinfo.output_height);
    pixels.assign(size_t(width) * size_t(height) * 4, 0);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row.
    while (cinfo.output_scanline < cinfo.output_height) {
        if (stop && stop()) jpegFail(reinterpret_cast<j_common_ptr>(&cinfo), "stopped");
        JSAMPROW row = pixels.data() + size_t(cinfo.output_scanline) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool readJpeg(std::string_view bytes, Texture& out, std::string& error, const ImageLimits& limits,
              const std::function<bool()>& stop) {
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    if (!decodeJpeg(bytes, limits, stop, pixels, w, h, error)) return false;
    out.width = w;
    out.height = h;
    out.rgba = std::move(pixels);
    ++out.revision;
    return true;
}

}  // namespace

ImageFormat imageFormatOf(std::string_view bytes) {
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0)
        return ImageFormat::Png;
    // The casts matter where char is signed: there the byte 0xff reads as -1 and would never equal
    // 0xff.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xff &&
        static_cast<unsigned char>(bytes[1]) == 0xd8 &&
        static_cast<unsigned char>(bytes[2]) == 0xff)
        return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

bool decodeImage(std::string_view bytes, Texture& out, std::string& error,
                 const ImageLimits& limits, const std::function<bool()>& stop) {
    if (bytes.empty()) {
        error = "no image data";
        return false;
    }
    switch (imageFormatOf(bytes)) {
        case ImageFormat::Png:
            return readPng(bytes, out, error, limits, stop);
        case ImageFormat::Jpeg:
            return readJpeg(bytes, out, error, limits, stop);
        case ImageFormat::Unknown:
            break;
    }
    error = "not an image (only PNG and JPEG are shown)";
    return false;
}

// ---- ImageDecodeJob -----------------------------------------------------------------

ImageDecodeJob::ImageDecodeJob(std::string bytes, std::chrono::milliseconds timeLimit,
                               const ImageLimits& limits)
    : deadline_(std::chrono::steady_clock::now() + timeLimit), timeLimit_(timeLimit) {
    // Started in the body, once every member run() uses is constructed. The bytes are moved in and
    // the limits copied, so the thread does not depend on the caller's arguments.
    thread_ =
        std::thread([this, b = std::move(bytes), limits]() mutable { run(std::move(b), limits); });
}

ImageDecodeJob::~ImageDecodeJob() {
    stop_ = true;
    // The thread uses this object's members, so it must have ended before they go; destroying a
    // joinable std::thread would also terminate the program.
    if (thread_.joinable()) thread_.join();
}

void ImageDecodeJob::run(std::string bytes, ImageLimits limits) {
    auto texture = std::make_shared<Texture>();
    std::string error;
    auto stop = [this] { return stop_.load() || std::chrono::steady_clock::now() >= deadline_; };
    const bool ok = decodeImage(bytes, *texture, error, limits, stop);
    // The decode works on locals, and the lock is taken only to publish the result, so the owner's
    // polling does not wait for a decode.
    std::lock_guard lock(mutex_);
    // A failure after the deadline counts as a timeout, as the stop test has most likely caused
    // it. A picture completed late is still stored, and texture() returns it unless done() gave up
    // first.
    if (ok)
        texture_ = std::move(texture);
    else if (std::chrono::steady_clock::now() >= deadline_)
        timedOut_ = true;
    else
        error_ = error;
    finished_ = true;
}

bool ImageDecodeJob::done() {
    if (finished_) return true;
    if (std::chrono::steady_clock::now() < deadline_) return false;
    std::lock_guard lock(mutex_);
    // Checked again under the lock, since the thread may have published between the first test and
    // here; its result then stands.
    if (!finished_) {
        // Given up on: the thread notices at its next row and ends on its own.
        timedOut_ = true;
        stop_ = true;
    }
    return true;
}

TexturePtr ImageDecodeJob::texture() {
    std::lock_guard lock(mutex_);
    // The thread can still store a picture after done() gave up, and testing timedOut_ first keeps
    // the reported failure from turning into a success.
    return timedOut_ ? nullptr : texture_;
}

std::string ImageDecodeJob::error() {
    std::lock_guard lock(mutex_);
    if (timedOut_) return "decoding took longer than " + std::to_string(timeLimit_.count()) + " ms";
    return texture_ ? std::string() : error_;
}

}  // namespace lap
