// The two builds of the picture decoder, libpng (the desktop program) and
// stb_image (the web page), against each other on every PNG this tree
// holds: the built-in pictures, the reference images and the README's.
#include "gfx/png_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> committed_pngs() {
    std::vector<fs::path> out;
    for (const char* dir : {"assets", "tests/golden", "docs"})
        for (const auto& e : fs::recursive_directory_iterator(fs::path(ZR_SOURCE_DIR) / dir))
            if (e.is_regular_file() && e.path().extension() == ".png") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

struct Decoded {
    bool ok = false;
    int32_t w = 0, h = 0;
    std::vector<Pixel> pixels;
};

Decoded decode(bool (*decoder)(const uint8_t*, size_t, DecodedPng*), const std::vector<uint8_t>& bytes) {
    DecodedPng d;
    d.width = 99;
    Decoded r;
    r.ok = decoder(bytes.data(), bytes.size(), &d);
    if (!r.ok) {
        EXPECT_EQ(d.pixels, nullptr);
        EXPECT_EQ(d.width, 0);
        return r;
    }
    r.w = d.width;
    r.h = d.height;
    r.pixels.assign(d.pixels, d.pixels + static_cast<size_t>(d.width) * d.height);
    std::free(d.pixels);
    return r;
}

TEST(PngDecode, BothDecodersGiveTheSamePixelsForEveryCommittedPicture) {
    const std::vector<fs::path> files = committed_pngs();
    ASSERT_GE(files.size(), 70u);  // the 68 sprites, the bezel and the mask at least
    for (const fs::path& f : files) {
        const std::string text = file_bytes(f.string());
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        const Decoded a = decode(png_decode_libpng, bytes);
        const Decoded b = decode(png_decode_stb, bytes);
        ASSERT_TRUE(a.ok) << f;
        ASSERT_TRUE(b.ok) << f;
        EXPECT_EQ(a.w, b.w) << f;
        EXPECT_EQ(a.h, b.h) << f;
        EXPECT_TRUE(a.pixels == b.pixels) << f;
    }
}

// Damage that either decoder must refuse. (stb_image does not check the
// chunk checksums, libpng does; only built-in pictures are ever decoded.)
TEST(PngDecode, BothRefuseCutShortForeignAndOversizedPictures) {
    const std::string text = file_bytes(std::string(ZR_SOURCE_DIR) + "/assets/display_mask.png");
    const std::vector<uint8_t> whole(text.begin(), text.end());
    ASSERT_GT(whole.size(), 100u);
    std::vector<std::vector<uint8_t>> cases;
    for (size_t keep : {size_t(0), size_t(8), size_t(20), whole.size() / 2}) cases.emplace_back(whole.begin(), whole.begin() + keep);
    cases.push_back(std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0});
    // The header's width made 2000: past the largest side.
    std::vector<uint8_t> wide = whole;
    wide[16] = 0;
    wide[17] = 0;
    wide[18] = 0x07;
    wide[19] = 0xD0;
    cases.push_back(wide);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FALSE(decode(png_decode_libpng, cases[i]).ok) << "case " << i;
        EXPECT_FALSE(decode(png_decode_stb, cases[i]).ok) << "case " << i;
    }
}

}  // namespace
