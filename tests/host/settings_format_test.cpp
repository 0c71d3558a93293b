// The settings file's bytes: what is written reads back, and every damaged,
// cut-short, foreign or newer file is refused without touching the stores
// it would have filled.
#include "host/files/settings_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/app_init.h"
#include "tests/support/files.h"

namespace {

StoredStores sample() {
    StoredStores s;
    for (int i = 0; i < PARAM_COUNT; ++i) s.param[i] = i * 7 - 300;
    for (int i = 0; i < CAL_COUNT; ++i) s.cal[i] = i == 5 ? INT32_MIN : i * 1000003;
    for (int i = 0; i < LAYOUT_COUNT; ++i) s.layout[i] = i == 0 ? INT32_MAX : 300 + i;
    for (int i = 0; i < RESUME_COUNT; ++i) s.resume[i] = -17 * i;
    return s;
}

// A store copy no decode produces, to see that a refusal leaves it alone.
StoredStores untouched() {
    StoredStores s;
    s.param.fill(0x5A5A5A5A);
    return s;
}

TEST(SettingsFormat, WhatIsWrittenReadsBack) {
    const std::vector<uint8_t> bytes = settings_encode(sample());
    ASSERT_EQ(bytes.size(), SETTINGS_FILE_SIZE);
    EXPECT_EQ(std::memcmp(bytes.data(), "ZR40SET", 8), 0);
    StoredStores back;
    ASSERT_EQ(settings_decode(bytes.data(), bytes.size(), &back), SettingsDecode::Ok);
    EXPECT_TRUE(back == sample());
    // Little-endian words after the 20-byte header: parameter 1 is -293.
    EXPECT_EQ(bytes[24], 0xDB);
    EXPECT_EQ(bytes[27], 0xFF);
    // The resume store last: its count in the header, its words before the
    // checksum (word 1 is -17).
    EXPECT_EQ(bytes[18], RESUME_COUNT);
    EXPECT_EQ(bytes[SETTINGS_FILE_SIZE - 4 - 4 * (RESUME_COUNT - 1)], 0xEF);
}

// A file in the first format, written by the program before the resume
// store, found in a user's folder: its three stores load word for word, and
// nothing of the resume store is taken as kept.
TEST(SettingsFormat, AVersionOneFileStillLoads) {
    const std::string v1 = file_bytes(std::string(ZR_SOURCE_DIR) + "/tests/data/settings/version1.bin");
    ASSERT_EQ(v1.size(), SETTINGS_V1_FILE_SIZE);
    const auto* bytes = reinterpret_cast<const uint8_t*>(v1.data());
    StoredStores s = untouched();
    ASSERT_EQ(settings_decode(bytes, v1.size(), &s), SettingsDecode::Ok);
    EXPECT_EQ(s.param[PARAM_UI_STYLE], 1);
    EXPECT_EQ(s.param[PARAM_AUDIO_VOL], 7);
    EXPECT_EQ(s.param[PARAM_UNIT_FUNCTION], 1);
    EXPECT_EQ(s.param[PARAM_USER_VIEW], 2);
    EXPECT_EQ(s.param[PARAM_G_NEG_LIM], -2);
    EXPECT_EQ(s.layout[5], 15);
    EXPECT_EQ(s.cal, (std::array<int32_t, CAL_COUNT>{}));
    EXPECT_EQ(s.resume, (std::array<int32_t, RESUME_COUNT>{}));

    // The size, the resume count and the version go together: a version 1
    // header on anything else is refused.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        SettingsDecode outcome;
    } rows[] = {
        {"version 1 with a resume count", [&] {
             std::vector<uint8_t> b(bytes, bytes + v1.size());
             b[18] = RESUME_COUNT;
             return b;
         }(), SettingsDecode::Damaged},
        {"a version 2 file called version 1", [] {
             std::vector<uint8_t> b = settings_encode(sample());
             b[8] = 1;
             return b;
         }(), SettingsDecode::Damaged},
        {"a version 1 file called version 2", [&] {
             std::vector<uint8_t> b(bytes, bytes + v1.size());
             b[8] = 2;
             return b;
         }(), SettingsDecode::Truncated},
    };
    for (const auto& r : rows) {
        StoredStores out = untouched();
        EXPECT_EQ(settings_decode(r.bytes.data(), r.bytes.size(), &out), r.outcome) << r.what;
        EXPECT_TRUE(out == untouched()) << r.what;
    }
}

TEST(SettingsFormat, RefusesEveryDamagedFile) {
    const std::vector<uint8_t> good = settings_encode(sample());
    // Every single bit flipped: never accepted. A flip in the name makes it
    // foreign, in the version a newer or damaged one, anywhere else damaged.
    for (size_t byte = 0; byte < good.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<uint8_t> bad = good;
            bad[byte] ^= static_cast<uint8_t>(1u << bit);
            StoredStores out = untouched();
            const SettingsDecode d = settings_decode(bad.data(), bad.size(), &out);
            ASSERT_NE(d, SettingsDecode::Ok) << "byte " << byte << " bit " << bit;
            ASSERT_TRUE(out == untouched());
            if (byte < 8) {
                EXPECT_EQ(d, SettingsDecode::Foreign) << byte;
            } else if (byte >= 12) {
                EXPECT_EQ(d, SettingsDecode::Damaged) << byte;
            }
        }
    }
    // Cut short at every length: a cut settings file, not a foreign one.
    for (size_t n = 1; n < good.size(); ++n) {
        StoredStores out = untouched();
        ASSERT_EQ(settings_decode(good.data(), n, &out), SettingsDecode::Truncated) << n;
        ASSERT_TRUE(out == untouched());
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    StoredStores out;
    EXPECT_EQ(settings_decode(longer.data(), longer.size(), &out), SettingsDecode::Damaged);
    EXPECT_EQ(settings_decode(good.data(), 0, &out), SettingsDecode::Foreign);
    const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(settings_decode(png, sizeof png, &out), SettingsDecode::Foreign);
    // A newer format is refused whatever follows, even with a right checksum
    // of its own: this program cannot know its layout.
    std::vector<uint8_t> newer = good;
    newer[8] = SETTINGS_FORMAT_VERSION + 1;
    EXPECT_EQ(settings_decode(newer.data(), newer.size(), &out), SettingsDecode::Newer);
    EXPECT_EQ(settings_decode(newer.data(), 40, &out), SettingsDecode::Newer);
}

TEST(SettingsFormat, StoresGoOutAndComeBackWhole) {
    ASSERT_TRUE(app_init_all());
    StoredStores defaults;
    settings_capture(&defaults);
    EXPECT_EQ(defaults.param[PARAM_G_NEG_LIM], -2);
    // Starting from stored stores: every word is the stored one, and the
    // factory layouts do not overwrite the stored layout.
    const StoredStores s = sample();
    ASSERT_TRUE(app_init_before_link(&s));
    StoredStores now;
    settings_capture(&now);
    EXPECT_TRUE(now.cal == s.cal);
    EXPECT_TRUE(now.layout == s.layout);
    EXPECT_EQ(layout_get_byte(1), static_cast<uint8_t>(s.layout[1] & 0xFF)) << "the mirror byte follows";
    // The start-up sequence itself may set a few parameters (the traffic
    // page's direction source); every other word is the stored one.
    int differ = 0;
    for (int i = 0; i < PARAM_COUNT; ++i) differ += now.param[i] != s.param[i];
    EXPECT_LE(differ, 3);
    EXPECT_EQ(now.param[PARAM_G_NEG_LIM], s.param[PARAM_G_NEG_LIM]);
}

}  // namespace
