#include "device/param_store.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>

// A plain number is not a parameter index: only the named ParamId values are.
static_assert(!std::is_invocable_v<decltype(param_get), int>);
static_assert(!std::is_invocable_v<decltype(param_set), int, int32_t>);

namespace {

constexpr CalIndex CAL_ORIENTATION{13};
constexpr CalIndex CAL_REMOTE_OFFSET_X{22};
constexpr LayoutIndex LAYOUT_LAST{63};

class ParamStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stores_clear();
        param_load_defaults();
    }
};

TEST_F(ParamStoreTest, DefaultsCoverEveryIndex)
{
    // Factory settings by index; every index not listed must read 0.
    const std::map<int, int32_t> expected = {
        {0, 21},    {1, 69},   {5, 5000}, {6, 1},    {7, 1},    {8, 60},
        {11, 90},   {19, 50},  {20, 60},  {21, 100}, {22, 150}, {23, 175},
        {28, 2},    {31, 5},   {33, 15},  {34, 5},   {36, 2},   {37, -2},
        {39, 35},   {40, 1},   {43, 1},   {56, 1},   {65, 533},
    };
    for (int i = 0; i < PARAM_COUNT; ++i) {
        const auto it = expected.find(i);
        const int32_t want = it == expected.end() ? 0 : it->second;
        EXPECT_EQ(param_get(static_cast<ParamId>(i)), want) << "index " << i;
    }
    // Spot checks through the names, so a name on the wrong index shows.
    EXPECT_EQ(param_get(PARAM_G_NEG_LIM), -2);
    EXPECT_EQ(param_get(PARAM_SERIAL_1), 2);
    EXPECT_EQ(param_get(PARAM_SERIAL_3), 1);
    EXPECT_EQ(param_get(PARAM_AID_MODE), 1);
    EXPECT_EQ(param_get(PARAM_RESERVED_65), 533);
}

TEST_F(ParamStoreTest, ReloadingDefaultsClearsEarlierWrites)
{
    param_set(static_cast<ParamId>(4), 77); // an unused index
    param_set(PARAM_IAS_VNE, 1);
    param_load_defaults();
    EXPECT_EQ(param_get(static_cast<ParamId>(4)), 0);
    EXPECT_EQ(param_get(PARAM_IAS_VNE), 175);
}

TEST_F(ParamStoreTest, ByteAccessIsUnsignedLowByte)
{
    // -2 is 0xFFFFFFFE: its low byte reads 254.
    EXPECT_EQ(param_get_byte(PARAM_G_NEG_LIM), 254);

    // A byte write is zero-extended: never a negative word.
    param_set_byte(PARAM_AID_MODE, 200);
    EXPECT_EQ(param_get(PARAM_AID_MODE), 200);
    EXPECT_EQ(param_get_byte(PARAM_AID_MODE), 200);

    // A full word of 256 reads 0 through the byte accessor.
    param_set(PARAM_UI_STYLE, 256);
    EXPECT_EQ(param_get(PARAM_UI_STYLE), 256);
    EXPECT_EQ(param_get_byte(PARAM_UI_STYLE), 0);
}

TEST_F(ParamStoreTest, CalStoreStartsAtZeroAndZeroExtendsBytes)
{
    for (int i = 0; i < CAL_COUNT; ++i)
        ASSERT_EQ(cal_get(i), 0) << "index " << i;

    cal_set_byte(21, 200);
    EXPECT_EQ(cal_get(21), 200);
    cal_set(22, -80000001);
    EXPECT_EQ(cal_get(CAL_REMOTE_OFFSET_X), -80000001);
    cal_set(CAL_ORIENTATION, -2);
    EXPECT_EQ(cal_get_byte(13), 254);
    EXPECT_EQ(cal_get(199), 0);
}

TEST_F(ParamStoreTest, LayoutWriteKeepsWordAndLowByte)
{
    struct Row {
        int32_t value;
        uint8_t mirror;
    };
    static const Row rows[] = {
        {300, 44},      // 0x12C: the word keeps 300, the mirror 0x2C
        {-1, 255},      // all ones
        {0x1234, 0x34},
        {7, 7},
    };
    int index = 0;
    for (const Row& r : rows) {
        layout_set(index, r.value);
        EXPECT_EQ(layout_get(index), r.value) << r.value;
        EXPECT_EQ(layout_get_byte(index), r.mirror) << r.value;
        ++index;
    }
    layout_set(LAYOUT_LAST, 300);
    EXPECT_EQ(layout_get(63), 300);
    EXPECT_EQ(layout_get_byte(LAYOUT_LAST), 44);
    layout_commit(64); // nothing to make permanent; must not disturb the store
    EXPECT_EQ(layout_get(0), 300);
}

TEST_F(ParamStoreTest, IndexOutsideAStoreReadsZeroAndTouchesNothing)
{
    // Computed indices can go wrong; they must not reach a neighbouring word.
    layout_set(63, 5);
    cal_set(199, 6);
    layout_set(64, 99);
    layout_set(-1, 99);
    cal_set(200, 99);
    cal_set_byte(-1, 99);
    param_set(static_cast<ParamId>(200), 99);
    EXPECT_EQ(layout_get(64), 0);
    EXPECT_EQ(layout_get_byte(-1), 0);
    EXPECT_EQ(cal_get(200), 0);
    EXPECT_EQ(param_get(static_cast<ParamId>(255)), 0);
    EXPECT_EQ(layout_get(63), 5);
    EXPECT_EQ(cal_get(199), 6);
    EXPECT_EQ(cal_get(0), 0);
    EXPECT_EQ(layout_get(0), 0);
}

TEST_F(ParamStoreTest, ChangeCountersMoveOnlyWhenAValueChanges)
{
    // Each store counts its own changes: a menu that compares a counter
    // notices a change made by anyone, and nothing else.
    struct Counters {
        uint32_t param, cal, layout;
    };
    const auto now = [] { return Counters{param_generation(), cal_generation(), layout_generation()}; };
    const Counters start = now();

    param_set(PARAM_IAS_VNE, 175);  // the value already there
    cal_set(5, 0);
    layout_set(5, 0);
    layout_set(64, 9);              // outside the store
    cal_set(-1, 9);
    param_set(static_cast<ParamId>(200), 9);
    EXPECT_EQ(now().param, start.param);
    EXPECT_EQ(now().cal, start.cal);
    EXPECT_EQ(now().layout, start.layout);

    param_set(PARAM_IAS_VNE, 180);
    EXPECT_EQ(now().param, start.param + 1);
    cal_set_byte(5, 7);
    EXPECT_EQ(now().cal, start.cal + 1);
    layout_set(5, 3);
    layout_set(5, 4);
    EXPECT_EQ(now().layout, start.layout + 2);
    EXPECT_EQ(now().param, start.param + 1); // the stores count apart

    // Loading the defaults over a changed store is a change; over the
    // defaults themselves it is none.
    param_load_defaults();
    EXPECT_EQ(now().param, start.param + 2);
    param_load_defaults();
    EXPECT_EQ(now().param, start.param + 2);

    stores_clear();
    EXPECT_EQ(now().param, 0u);
    EXPECT_EQ(now().cal, 0u);
    EXPECT_EQ(now().layout, 0u);
}

} // namespace
