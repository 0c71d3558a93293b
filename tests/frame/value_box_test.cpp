#include "frame/value_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "device/param_store.h"
#include "gfx/font.h"
#include "gfx/sprites.h"
#include "pages/overlay_timeout.h"
#include "pages/set_value_sequences.h"

namespace {

using Layer = std::vector<Pixel>;
constexpr Pixel RED = 0xFFFF0000, GREEN = 0xFF00FF00;
constexpr Pixel TITLE = 0xFFFF00FF;

Layer blank() { return Layer(SCREEN_PIXELS, 0); }

// The pixels a colour owns in a drawing: drawn once in red and once in
// green, the pixels that differ are the ones drawn in that colour.
std::vector<bool> owned(const std::function<void(Pixel*, Pixel)>& draw)
{
    Layer a = blank(), b = blank();
    draw(a.data(), RED);
    draw(b.data(), GREEN);
    std::vector<bool> d(SCREEN_PIXELS);
    for (int i = 0; i < SCREEN_PIXELS; ++i)
        d[i] = a[i] != b[i];
    return d;
}

// The box drawn with its value in the given colour.
std::function<void(Pixel*, Pixel)> box_with_value(const char* title, const char* value, int32_t style)
{
    return [=](Pixel* ov, Pixel c) {
        value_box_clear();
        value_box_set_title(title, 0, TITLE);
        value_box_set_value(value, style, c);
        value_box_draw(ov);
    };
}

std::function<void(Pixel*, Pixel)> text_at(FontId font, int x, int y, const char* text)
{
    return [=](Pixel* s, Pixel c) { draw_text_centred(s, SCREEN_W, SCREEN_H, font, x, y, c, text); };
}

int leftmost_column(const std::vector<bool>& d)
{
    for (int x = 0; x < SCREEN_W; ++x)
        for (int y = 0; y < SCREEN_H; ++y)
            if (d[x + SCREEN_W * y])
                return x;
    return -1;
}

bool any(const std::vector<bool>& d)
{
    for (bool b : d)
        if (b)
            return true;
    return false;
}

} // namespace

class ValueBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(sprites_load()); }
    void SetUp() override
    {
        param_load_defaults();
        value_box_init();
        overlay_timeout_init();
        sequence_init();
    }
};

// A title alone sits at y = 214 and shows no arrows; with a value it moves
// up to 204 and the value takes (160, 222) in the font of its style.
TEST_F(ValueBoxTest, TitleAndValuePositions)
{
    auto title_only = [](Pixel* ov, Pixel c) {
        value_box_clear();
        value_box_set_title("AUTO BRT", 0, c);
        value_box_set_value("", 0, 0xFFFFFFFF);
        value_box_draw(ov);
    };
    EXPECT_EQ(owned(title_only), owned(text_at(5, 160, 214, "AUTO BRT")));
    // No value and no arrows: the value colour draws nothing.
    auto value_colour_only = [](Pixel* ov, Pixel c) {
        value_box_clear();
        value_box_set_title("AUTO BRT", 0, TITLE);
        value_box_set_value("", 0, c);
        value_box_draw(ov);
    };
    EXPECT_FALSE(any(owned(value_colour_only)));

    auto title_over_value = [](Pixel* ov, Pixel c) {
        value_box_clear();
        value_box_set_title("SET BARO", 1, c);
        value_box_set_value("29.92", 1, 0xFFFFFFFF);
        value_box_draw(ov);
    };
    EXPECT_EQ(owned(title_over_value), owned(text_at(6, 160, 204, "SET BARO")));

    static const struct {
        int32_t style;
        FontId font;
    } rows[] = {{VALUE_STYLE_NORMAL, 6}, {VALUE_STYLE_LARGE, 7}, {VALUE_STYLE_SMALL, 5}};
    for (const auto& r : rows)
        EXPECT_EQ(owned(box_with_value("SET ALT", "12500", r.style)), owned(text_at(r.font, 160, 222, "12500")))
            << "style " << r.style;
}

// The arrows are the font-6 triangles, in the value colour, only on request.
TEST_F(ValueBoxTest, ArrowsOnRequest)
{
    auto with_arrows = [](bool dec, bool inc) {
        return [=](Pixel* ov, Pixel c) {
            value_box_clear();
            value_box_set_title("HDG BUG", 0, TITLE);
            value_box_set_value("", 0, c);
            value_box_show_decrease(dec);
            value_box_show_increase(inc);
            value_box_draw(ov);
        };
    };
    EXPECT_EQ(owned(with_arrows(true, false)), owned(text_at(6, 105, 223, "{")));
    EXPECT_EQ(owned(with_arrows(false, true)), owned(text_at(6, 215, 223, "}")));
    EXPECT_FALSE(any(owned(with_arrows(false, false))));
}

// Style 2 spreads eight characters over five-pixel gaps: it starts 17 pixels
// left of the same text centred normally (half of 35, toward zero).
TEST_F(ValueBoxTest, WideEditingStyleStartsHalfTheGapsFurtherLeft)
{
    const int centred = leftmost_column(owned(box_with_value("SQUAWK", "12345678", VALUE_STYLE_LARGE)));
    const int wide = leftmost_column(owned(box_with_value("SQUAWK", "12345678", VALUE_STYLE_EDIT_WIDE)));
    ASSERT_GE(centred, 0);
    EXPECT_EQ(centred - wide, 17);
}

// Styles 4 and 5 differ only in their gaps: 5 and 2 pixels between cells.
TEST_F(ValueBoxTest, EditingStylesFourAndFiveSpacing)
{
    auto span = [](int32_t style) {
        auto d = owned(box_with_value("FLT ID", "N123AB", style));
        int l = leftmost_column(d), r = -1;
        for (int x = 0; x < SCREEN_W; ++x)
            for (int y = 0; y < SCREEN_H; ++y)
                if (d[x + SCREEN_W * y])
                    r = x;
        return r - l;
    };
    EXPECT_EQ(span(VALUE_STYLE_EDIT) - span(VALUE_STYLE_EDIT_TIGHT), 5 * 3);
}

// The filled cursor is a 20-row box in the title colour from y = 213 as wide
// as its character, which is drawn in black on it; the outline cursor keeps
// the character in the value colour.
TEST_F(ValueBoxTest, EditingCursor)
{
    static const char* value = "N123AB";
    auto draw = [](int32_t cursor_style, Pixel title_colour) {
        return [=](Pixel* ov, Pixel c) {
            value_box_clear();
            value_box_set_title("FLT ID", 0, title_colour == 0 ? c : title_colour);
            value_box_set_value(value, VALUE_STYLE_EDIT, title_colour == 0 ? 0xFFFFFFFF : c);
            value_box_set_cursor(2);
            value_box_set_cursor_style(cursor_style);
            value_box_draw(ov);
        };
    };
    // Cursor pixels: drawn in the title colour but not part of the title.
    auto cursor = owned(draw(CURSOR_FILLED, 0));
    auto title = owned(text_at(5, 160, 204, "FLT ID"));
    int top = SCREEN_H, bottom = -1, left = SCREEN_W, right = -1;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            if (cursor[x + SCREEN_W * y] && !title[x + SCREEN_W * y]) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_EQ(top, 213);
    EXPECT_EQ(bottom, 232);
    EXPECT_EQ(right - left + 1, char_width(6, value[2]));

    // Under a filled cursor the character is black, so the value colour
    // owns fewer pixels than with the outline cursor.
    auto count = [](const std::vector<bool>& d) { return std::count(d.begin(), d.end(), true); };
    auto filled_value = owned(draw(CURSOR_FILLED, TITLE));
    auto outline_value = owned(draw(CURSOR_OUTLINE, TITLE));
    auto no_cursor_value = owned(draw(CURSOR_NONE, TITLE));
    EXPECT_LT(count(filled_value), count(outline_value));
    EXPECT_EQ(count(outline_value), count(no_cursor_value));
}

// The message box grows upwards with its lines; an empty line keeps its place.
TEST_F(ValueBoxTest, MessageBoxRows)
{
    static const struct {
        const char *l1, *l2, *l3;
        int top;
    } rows[] = {
        {"LINE ONE", nullptr, nullptr, 90},
        {"LINE ONE", "", "LINE THREE", 70},
        {"LINE ONE", "LINE TWO", "LINE THREE", 50},
    };
    for (const auto& r : rows) {
        Layer ov = blank();
        value_box_clear();
        message_box_set(r.l1, r.l2, r.l3, 0xFFFFFF00);
        value_box_draw(ov.data());
        // Column 61 holds only the box, no text.
        EXPECT_EQ(ov[61 + SCREEN_W * (r.top - 1)], 0u) << r.top;
        EXPECT_EQ(ov[61 + SCREEN_W * r.top], 0xBB444444u) << r.top;
        EXPECT_EQ(ov[61 + SCREEN_W * 129], 0xBB444444u);
        EXPECT_EQ(ov[61 + SCREEN_W * 130], 0u);
        EXPECT_EQ(ov[260 + SCREEN_W * 100], 0u);
    }
    // The one-line box has its line at 110; of three, the first at 70.
    auto one_line = [](Pixel* ov, Pixel c) {
        value_box_clear();
        message_box_set("LINE ONE", nullptr, nullptr, c);
        value_box_draw(ov);
    };
    EXPECT_EQ(owned(one_line), owned(text_at(5, 160, 110, "LINE ONE")));
    auto three_lines = [](Pixel* ov, Pixel c) {
        value_box_clear();
        message_box_set("A", "B", "C", c);
        value_box_draw(ov);
    };
    auto expected = [](Pixel* s, Pixel c) {
        draw_text_centred(s, SCREEN_W, SCREEN_H, 5, 160, 70, c, "A");
        draw_text_centred(s, SCREEN_W, SCREEN_H, 5, 160, 90, c, "B");
        draw_text_centred(s, SCREEN_W, SCREEN_H, 5, 160, 110, c, "C");
    };
    EXPECT_EQ(owned(three_lines), owned(expected));
    // Without a first line nothing of the message is drawn.
    Layer ov = blank();
    value_box_clear();
    message_box_set(nullptr, "LINE TWO", nullptr, 0xFFFFFF00);
    value_box_draw(ov.data());
    EXPECT_EQ(std::count(ov.begin(), ov.end(), 0u), SCREEN_PIXELS);
}

// Texts are cut to the box's room; an empty text keeps the old one.
TEST_F(ValueBoxTest, TextsAreBounded)
{
    value_box_set_title("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, TITLE);
    EXPECT_STREQ(value_box_get().title, "ABCDEFGHIJKLMNO");
    value_box_set_title("", 1, RED);
    EXPECT_STREQ(value_box_get().title, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(value_box_get().title_style, 1);
    EXPECT_EQ(value_box_get().title_colour, RED);
    std::string long_line(40, 'x');
    message_box_set(long_line.c_str(), nullptr, "c", GREEN);
    EXPECT_EQ(std::strlen(value_box_get().message[0]), 31u);
    EXPECT_STREQ(value_box_get().message[1], "");
    EXPECT_STREQ(value_box_get().message[2], "c");
    value_box_clear();
    EXPECT_STREQ(value_box_get().title, "");
    EXPECT_STREQ(value_box_get().message[0], "");
}

TEST(HeadingText, ThreeDigitsAndNorthIs360)
{
    static const struct {
        float deg;
        bool valid;
        const char* text;
    } rows[] = {
        {0.0f, true, "360"},   {0.2f, true, "360"},   {5.0f, true, "005"},  {45.0f, true, "045"},
        {123.4f, true, "123"}, {359.4f, true, "359"}, {359.6f, true, "360"}, {-10.0f, true, "350"},
        {725.0f, true, "005"}, {99.5f, true, "100"},  {90.0f, false, "---"}, {NAN, true, "---"},
    };
    for (const auto& r : rows) {
        char out[8];
        heading_text(out, sizeof out, r.deg, r.valid);
        EXPECT_STREQ(out, r.text) << r.deg;
    }
    char tiny[3] = {'z', 'z', 'z'};
    heading_text(tiny, sizeof tiny, 90.0f);
    EXPECT_EQ(tiny[0], '\0');
}

// Thirty seconds after the last control event the next tick closes all and
// empties the box; the blink phase toggles every second.
TEST_F(ValueBoxTest, ThirtySecondTimeoutClosesAll)
{
    overlay_timeout_restart();
    sequence_start(SEQ_T1, 1);
    bool phase = overlay_blink_phase();
    for (int s = 0; s < OVERLAY_TIMEOUT_S; ++s) {
        value_box_set_title("SET BARO", 0, TITLE);
        overlay_timeout_tick();
        EXPECT_NE(overlay_blink_phase(), phase);
        phase = overlay_blink_phase();
        ASSERT_TRUE(sequence_active()) << "second " << s + 1;
        ASSERT_STREQ(value_box_get().title, "SET BARO");
    }
    EXPECT_EQ(overlay_timeout_left(), 0);
    overlay_timeout_tick();
    EXPECT_FALSE(sequence_active());
    EXPECT_STREQ(value_box_get().title, "");

    // A control event in between starts the thirty seconds again.
    sequence_start(SEQ_T1, 1);
    overlay_timeout_restart();
    for (int s = 0; s < 20; ++s)
        overlay_timeout_tick();
    overlay_timeout_restart();
    for (int s = 0; s < 20; ++s)
        overlay_timeout_tick();
    EXPECT_TRUE(sequence_active());
}
