#include "host/builtin_art.h"

#include <png.h>

#include "embedded_file.h"

extern const EmbeddedFile host_art_files[];
extern const size_t host_art_count;

namespace {

// The pictures in the order host/CMakeLists.txt embeds them.
enum ArtIndex { ART_BEZEL = 0, ART_MASK = 1 };

bool decode(const EmbeddedFile& file, int want_w, int want_h, std::vector<Pixel>* out, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The simplified reader is given the exact size: it cannot read past it.
    if (!png_image_begin_read_from_memory(&image, file.data, file.size)) {
        *error = std::string("built-in picture ") + file.name + " is damaged: " + image.message;
        return false;
    }
    if (static_cast<int>(image.width) != want_w || static_cast<int>(image.height) != want_h) {
        png_image_free(&image);
        *error = std::string("built-in picture ") + file.name + " has the wrong size";
        return false;
    }
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory on little-endian
    out->assign(static_cast<size_t>(want_w) * want_h, 0);
    if (!png_image_finish_read(&image, nullptr, out->data(), 0, nullptr)) {
        *error = std::string("built-in picture ") + file.name + " is damaged: " + image.message;
        png_image_free(&image);
        return false;
    }
    for (Pixel& p : *out) p |= 0xFF000000u;  // both are opaque bitmaps
    return true;
}

}  // namespace

bool builtin_art_load(std::vector<Pixel>* bezel, std::vector<Pixel>* mask, std::string* error) {
    if (host_art_count < 2) {
        *error = "the bezel picture is missing from the program";
        return false;
    }
    return decode(host_art_files[ART_BEZEL], 480, 625, bezel, error) &&
           decode(host_art_files[ART_MASK], 320, 240, mask, error);
}

bool png_write_file(const char* path, const Pixel* pixels, int w, int h, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_BGRA;
    std::vector<Pixel> opaque(pixels, pixels + static_cast<size_t>(w) * h);
    for (Pixel& p : opaque) p |= 0xFF000000u;
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_write_to_file(&image, path, 0, opaque.data(), 0, nullptr)) {
        *error = std::string("cannot write ") + path + ": " + image.message;
        return false;
    }
    return true;
}
