#include "host/files/picture_file.h"

#if ZR_PNG_STB
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop
#else
#include <png.h>
#endif

#include "host/files/safe_file.h"

namespace {

#if ZR_PNG_STB
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
#endif

}  // namespace

bool png_encode(const Pixel* pixels, int w, int h, std::vector<uint8_t>* out, std::string* error) {
    out->clear();
#if ZR_PNG_STB
    // Red, green, blue bytes: the picture is opaque.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    if (!stbi_write_png_to_func(append, out, w, h, 3, rgb.data(), w * 3) || out->empty()) {
        *error = "cannot encode the picture";
        return false;
    }
    return true;
#else
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_BGRA;
    std::vector<Pixel> opaque(pixels, pixels + static_cast<size_t>(w) * h);
    for (Pixel& p : opaque) p |= 0xFF000000u;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, opaque.data(), 0, nullptr)) {
        out->resize(size);
        if (!png_image_write_to_memory(&image, out->data(), &size, 0, opaque.data(), 0, nullptr)) size = 0;
    }
    if (size == 0) {
        *error = std::string("cannot encode the picture: ") + image.message;
        out->clear();
        return false;
    }
    out->resize(size);
    return true;
#endif
}

bool png_write_file(const char* path, const Pixel* pixels, int w, int h, std::string* error) {
    // Encoded in memory first: the file is then written the safe way, and a
    // failed write leaves the file that was there untouched.
    std::vector<uint8_t> encoded;
    if (!png_encode(pixels, w, h, &encoded, error)) {
        *error = std::string("cannot encode ") + path + ": " + *error;
        return false;
    }
    return safe_file_write(path, encoded.data(), encoded.size(), error);
}
