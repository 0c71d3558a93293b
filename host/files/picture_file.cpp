#include "host/files/picture_file.h"

#include <png.h>

#include <vector>

#include "host/files/safe_file.h"

bool png_write_file(const char* path, const Pixel* pixels, int w, int h, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_BGRA;
    std::vector<Pixel> opaque(pixels, pixels + static_cast<size_t>(w) * h);
    for (Pixel& p : opaque) p |= 0xFF000000u;
    // Encoded in memory first: the file is then written the safe way, and a
    // failed write leaves the file that was there untouched.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> encoded;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, opaque.data(), 0, nullptr)) {
        encoded.resize(size);
        if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, opaque.data(), 0, nullptr)) size = 0;
    }
    if (size == 0) {
        *error = std::string("cannot encode ") + path + ": " + image.message;
        return false;
    }
    return safe_file_write(path, encoded.data(), size, error);
}
