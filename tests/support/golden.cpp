#include "tests/support/golden.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::string source_path(const char* name) { return std::string(ZR_SOURCE_DIR) + "/tests/golden/" + name + ".png"; }
std::string build_path(const char* name, const char* suffix) {
    return std::string(ZR_BINARY_DIR) + "/" + name + suffix;
}

}  // namespace

bool golden_write_png(const std::string& path, const Pixel* pixels, int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB is B, G, R, A in memory
    return png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, nullptr) != 0;
}

bool golden_read_png(const std::string& path, std::vector<Pixel>* pixels, int* w, int* h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    pixels->assign(static_cast<size_t>(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *w = static_cast<int>(image.width);
    *h = static_cast<int>(image.height);
    return true;
}

void expect_matches_golden(const char* name, const Pixel* pixels, int w, int h) {
    const std::string ref = source_path(name);
    const char* update = std::getenv("ZR_UPDATE_GOLDEN");
    if (update && update[0] == '1') {
        ASSERT_TRUE(golden_write_png(ref, pixels, w, h)) << "cannot write " << ref;
        std::fprintf(stderr, "golden: rewrote %s\n", ref.c_str());
        return;
    }
    std::vector<Pixel> expected;
    int ew = 0, eh = 0;
    if (!golden_read_png(ref, &expected, &ew, &eh)) {
        golden_write_png(build_path(name, ".actual.png"), pixels, w, h);
        FAIL() << "missing reference " << ref << " (actual image written to " << build_path(name, ".actual.png")
               << "; run ./dev golden to create it, then look at it)";
    }
    ASSERT_EQ(ew, w) << name;
    ASSERT_EQ(eh, h) << name;
    int differing = 0;
    std::vector<Pixel> diff(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < diff.size(); ++i) {
        const bool same = expected[i] == pixels[i];
        differing += same ? 0 : 1;
        diff[i] = same ? (0xFF000000u | ((pixels[i] >> 2) & 0x003F3F3Fu)) : 0xFFFF00FFu;
    }
    if (differing) {
        golden_write_png(build_path(name, ".actual.png"), pixels, w, h);
        golden_write_png(build_path(name, ".diff.png"), diff.data(), w, h);
        ADD_FAILURE() << name << ": " << differing << " pixels differ; see " << build_path(name, ".actual.png")
                      << " and .diff.png";
    }
}
