// Makes gfx/font_data.cpp: the instrument's ten bitmap fonts, rasterised with
// FreeType from two open fonts and fitted into the fixed advance widths and
// heights of the instrument's font table.
//
//   fontgen <proportional.otf> <lcd7.ttf> <lcd14.ttf> <out.cpp>
//
// The proportional family (fonts 5-9) comes from B612 Bold, a face drawn for
// cockpit displays; the LCD family (fonts 0-4) from the seven- and
// fourteen-segment DSEG faces. The degree ring, the stacked unit signs, the
// value-box arrows and the blank glyphs are drawn here.
//
// Run through tools/gen_fonts.sh (./dev fonts); not part of the normal build.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

FT_Library g_lib;

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "fontgen: %s\n", what.c_str());
    std::exit(1);
}

// A glyph cell of coverage 0..1, row 0 at the top.
struct Cell {
    int w = 0, h = 0;
    std::vector<float> v;
    Cell(int w_, int h_) : w(w_), h(h_), v(static_cast<size_t>(w_ * h_), 0.0f) {}
    double lost = 0;  // coverage that fell outside the cell
    void add(int x, int y, float c) {
        if (x < 0 || y < 0 || x >= w || y >= h) {
            lost += c;
            return;
        }
        float& p = v[static_cast<size_t>(x + w * y)];
        p = std::min(1.0f, p + c);
    }
};

// Coverage of a shape given as an inside test, 8 by 8 samples a pixel, over
// the rectangle x0..x1, y0..y1 of the cell (pixel units, y down).
void paint(Cell& cell, const std::function<bool(double, double)>& inside) {
    constexpr int N = 8;
    for (int y = 0; y < cell.h; ++y)
        for (int x = 0; x < cell.w; ++x) {
            int n = 0;
            for (int j = 0; j < N; ++j)
                for (int i = 0; i < N; ++i)
                    if (inside(x + (i + 0.5) / N, y + (j + 0.5) / N)) ++n;
            cell.add(x, y, static_cast<float>(n) / (N * N));
        }
}

// A rendered FreeType glyph: 8-bit coverage with its placement against the
// pen origin (left, top as FreeType gives them) and the pen advance.
struct Raster {
    int w = 0, h = 0, left = 0, top = 0;
    double advance = 0;
    std::vector<uint8_t> px;
    // Ink columns (coverage above a trace), relative to the bitmap.
    int ink_l = 0, ink_r = -1;
    int ink_t = 0, ink_b = -1;
    int ink_w() const { return ink_r - ink_l + 1; }
    int ink_h() const { return ink_b - ink_t + 1; }
};

struct Face {
    FT_Face face = nullptr;
    FT_Int32 load_flags = FT_LOAD_DEFAULT;
    double embolden = 0;  // outline thickening, pixels
};

Face open_face(const char* path, FT_Int32 flags) {
    Face f;
    if (FT_New_Face(g_lib, path, 0, &f.face)) die(std::string("cannot open ") + path);
    f.load_flags = flags;
    return f;
}

// Renders ch at a vertical size of ppem pixels and a horizontal one of
// ppem * xscale, hinted, in 8-bit grey.
bool render(const Face& f, char ch, double ppem, double xscale, Raster& out) {
    const FT_UInt gi = FT_Get_Char_Index(f.face, static_cast<unsigned char>(ch));
    if (gi == 0) return false;
    const auto to26 = [](double v) { return static_cast<FT_F26Dot6>(std::lround(v * 64.0)); };
    if (FT_Set_Char_Size(f.face, to26(ppem * xscale), to26(ppem), 72, 72)) die("size");
    if (FT_Load_Glyph(f.face, gi, f.load_flags)) die("load");
    if (f.embolden > 0) FT_Outline_Embolden(&f.face->glyph->outline, static_cast<FT_Pos>(std::lround(f.embolden * 64)));
    if (FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL)) die("render");
    const FT_Bitmap& b = f.face->glyph->bitmap;
    out = Raster{};
    out.w = static_cast<int>(b.width);
    out.h = static_cast<int>(b.rows);
    out.left = f.face->glyph->bitmap_left;
    out.top = f.face->glyph->bitmap_top;
    out.advance = f.face->glyph->advance.x / 64.0;
    out.px.assign(static_cast<size_t>(out.w * out.h), 0);
    out.ink_l = out.w;
    out.ink_t = out.h;
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            const uint8_t v = b.buffer[y * b.pitch + x];
            out.px[static_cast<size_t>(x + out.w * y)] = v;
            if (v > 8) {  // a trace below 1/30 is not worth a column
                out.ink_l = std::min(out.ink_l, x);
                out.ink_r = std::max(out.ink_r, x);
                out.ink_t = std::min(out.ink_t, y);
                out.ink_b = std::max(out.ink_b, y);
            }
        }
    if (out.ink_r < 0) out.ink_l = 0, out.ink_t = 0;
    return true;
}

// Copies the ink of a raster into the cell with its left ink column at x and
// the pen's baseline on row baseline.
void place(Cell& cell, const Raster& r, int x, int baseline) {
    for (int y = r.ink_t; y <= r.ink_b; ++y)
        for (int c = r.ink_l; c <= r.ink_r; ++c) {
            const uint8_t v = r.px[static_cast<size_t>(c + r.w * y)];
            if (v) cell.add(x + (c - r.ink_l), baseline - r.top + y, v / 255.0f);
        }
}

// The size at which the reference character's hinted ink is exactly `rows`
// high; of the sizes that give that height, the one whose top and bottom ink
// rows are most nearly solid, so the font's edges fall on pixel edges.
double size_for_height(const Face& f, char ref, int rows) {
    double best = 0, fallback = 4;
    int best_edge = -1;
    for (double ppem = 4; ppem < 80; ppem += 0.125) {
        Raster r;
        if (!render(f, ref, ppem, 1.0, r)) die(std::string("no reference glyph ") + ref);
        if (r.ink_h() < rows) fallback = ppem;
        if (r.ink_h() > rows) break;
        if (r.ink_h() != rows) continue;
        int top = 0, bottom = 0;
        for (int x = 0; x < r.w; ++x) {
            top = std::max<int>(top, r.px[static_cast<size_t>(x + r.w * r.ink_t)]);
            bottom = std::max<int>(bottom, r.px[static_cast<size_t>(x + r.w * r.ink_b)]);
        }
        if (top + bottom > best_edge) best_edge = top + bottom, best = ppem;
    }
    return best > 0 ? best : fallback;
}

// The horizontal scale, from start down, at which ch's ink fits max_w columns.
double fit_xscale(const Face& f, char ch, double ppem, int max_w, double xscale = 1.0) {
    Raster r;
    if (!render(f, ch, ppem, xscale, r)) die(std::string("glyph missing: ") + ch);
    for (int i = 0; i < 60 && r.ink_w() > max_w; ++i) {
        xscale *= 0.97;
        render(f, ch, ppem, xscale, r);
    }
    if (r.ink_w() > max_w) die(std::string("cannot fit ") + ch);
    return xscale;
}

// Renders ch at ppem, narrowed until its ink fits max_w columns.
Raster fitted(const Face& f, char ch, double ppem, int max_w, double xscale = 1.0) {
    Raster r;
    render(f, ch, ppem, fit_xscale(f, ch, ppem, max_w, xscale), r);
    return r;
}

enum class Kind { Text, Lcd, LcdPlus, Degree, Stack, ArrowLeft, ArrowRight, Blank, SegN, SegM };

struct FontSpec {
    int id;
    int height;
    int pitch;
    const char* charset;
    std::vector<std::pair<char, int>> widths;  // advance of each character
    bool lcd;
    int ref_rows;  // ink height of the reference character ("8" or "H")
    int baseline;  // cell row just below the reference character's ink
};

int width_of(const FontSpec& s, char ch) {
    for (auto& [c, w] : s.widths)
        if (c == ch) return w;
    die(std::string("no width for ") + ch + " in font " + std::to_string(s.id));
}

struct Faces {
    Face text, lcd7, lcd14;
    bool lcd = false;  // the font being built is of the LCD family
};

// Which glyph artwork a character of a font gets.
Kind kind_of(const FontSpec& s, char ch) {
    const bool digit_font = std::strchr(s.charset, 'a') == nullptr && std::strchr(s.charset, 'A') == nullptr;
    if (s.id == 6 && ch == '{') return Kind::ArrowLeft;
    if (s.id == 6 && ch == '}') return Kind::ArrowRight;
    if (s.id == 6 && (ch == '|' || ch == '~')) return Kind::Blank;
    if (digit_font) {
        if (ch == 'd') return Kind::Degree;
        if (ch == 'k' || ch == 'n' || ch == 't') return Kind::Stack;
    }
    if (s.lcd && ch == '+') return Kind::LcdPlus;
    if (s.id == 0 && ch == 'n') return Kind::SegN;
    if (s.id == 0 && ch == 'm') return Kind::SegM;
    return s.lcd ? Kind::Lcd : Kind::Text;
}

struct Built {
    std::vector<Cell> cells;
};

// Small letters of a stacked unit sign, one above the other, each filling
// its half of the cell's height; both at one size, narrowed to the cell.
void draw_stack(Cell& cell, const FontSpec& s, const Faces& faces, char top, char bottom) {
    const Face& f = faces.lcd ? faces.lcd14 : faces.text;
    const int half = s.height / 2;
    const int max_w = std::max(1, cell.w - 1);
    const char letters[2] = {top, bottom};
    const int rows[2] = {half - 1, s.height - half - 1};
    double ppem = 1e9;
    for (int part = 0; part < 2; ++part) ppem = std::min(ppem, size_for_height(f, letters[part], rows[part]));
    for (int part = 0; part < 2; ++part) {
        const Raster r = fitted(f, letters[part], ppem, max_w);
        const int x = (max_w - r.ink_w() + 1) / 2;
        // Ink bottom on the last row of the half (the top half keeps one row
        // clear above the lower letter).
        const int bottom_row = (part == 0 ? 0 : half) + rows[part] - 1;
        place(cell, r, x, bottom_row + r.top - r.ink_b);
    }
}

Built build(const FontSpec& s, Faces faces) {
    Built out;
    faces.lcd = s.lcd;
    const Face& main_face = s.lcd ? faces.lcd7 : faces.text;
    const char ref = s.lcd ? '8' : (std::strchr(s.charset, 'H') ? 'H' : '8');
    const double ppem = size_for_height(main_face, ref, s.ref_rows);
    // LCD family: one horizontal scale for the whole font, from the
    // reference digit fitted into the digits' advance, so narrow segment
    // glyphs (1, the colon) keep their places in the cell.
    double lcd_xscale = 1.0;
    int lcd_ref_left = 0, lcd_ref_w = 0;
    if (s.lcd) {
        lcd_xscale = fit_xscale(main_face, '8', ppem, width_of(s, '8') - 1);
        Raster r;
        render(main_face, '8', ppem, lcd_xscale, r);
        lcd_ref_left = r.left + r.ink_l;
        lcd_ref_w = r.ink_w();
    }
    std::fprintf(stderr, "font %d: %s ppem %.3f\n", s.id, s.lcd ? "lcd" : "text", ppem);

    for (const char* p = s.charset; *p; ++p) {
        const char ch = *p;
        const int adv = width_of(s, ch);
        Cell cell(adv, s.height);
        // A free column on the right keeps glyphs apart; the stops of the
        // text fonts get it even in three columns, or "1.5" reads "15".
        const bool stop = !s.lcd && (ch == '.' || ch == ',');
        const int gap = adv >= 4 || (stop && adv >= 3) ? 1 : 0;
        const int max_w = std::max(1, adv - gap);
        switch (kind_of(s, ch)) {
            case Kind::Blank:
                break;
            case Kind::ArrowLeft:
            case Kind::ArrowRight: {
                // Filled triangles of the value box: 15 rows, from the
                // second row to the sixteenth, 8 columns wide.
                const bool left = kind_of(s, ch) == Kind::ArrowLeft;
                const double top = 1, bottom = 16, mid = 8.5, wide = 8;
                paint(cell, [&](double x, double y) {
                    if (y < top || y > bottom || x > wide) return false;
                    const double d = left ? x : wide - x;  // distance from the apex
                    return std::fabs(y - mid) <= d * (mid - top) / wide;
                });
                break;
            }
            case Kind::Degree: {
                // A ring in the upper part of the cell, its top level with
                // the digits' top.
                const double outer = std::max(2.5, s.height * 0.17);
                const double stroke = std::max(1.2, s.height * 0.075);
                const double cx = adv / 2.0;
                const int digit_top = s.baseline - s.ref_rows;
                const double cy = digit_top + outer;
                paint(cell, [&](double x, double y) {
                    const double d = std::hypot(x - cx, y - cy);
                    return d <= outer && d >= outer - stroke;
                });
                break;
            }
            case Kind::Stack: {
                const char top = ch == 'k' ? 'k' : ch == 'n' ? 'n' : 'f';
                const char bottom = ch == 'k' ? 't' : ch == 'n' ? 'm' : 't';
                draw_stack(cell, s, faces, top, bottom);
                break;
            }
            case Kind::SegN:
            case Kind::SegM: {
                // Lower-case n and m in the segment style: a bar at the middle
                // of the digits' height and uprights down to the baseline.
                const int legs = kind_of(s, ch) == Kind::SegN ? 2 : 3;
                const double bottom = s.baseline, topy = s.baseline - s.ref_rows / 2.0 - 0.5;
                const double stroke = 1.5, left = 0.0, right = adv - 1.0;
                paint(cell, [&](double x, double y) {
                    if (y < topy || y > bottom || x < left || x > right) return false;
                    if (y < topy + stroke) return true;
                    for (int i = 0; i < legs; ++i) {
                        const double lx = left + i * (right - left - stroke) / (legs - 1);
                        if (x >= lx && x <= lx + stroke) return true;
                    }
                    return false;
                });
                break;
            }
            case Kind::LcdPlus: {
                // The fourteen-segment plus falls apart at these sizes: two
                // solid bars crossing, as thick as the seven-segment minus
                // and about as long, centred on the minus's height.
                Raster minus;
                render(faces.lcd7, '-', ppem, lcd_xscale, minus);
                double thick = 0;
                const int mid = (minus.ink_l + minus.ink_r) / 2;
                for (int y = minus.ink_t; y <= minus.ink_b; ++y) thick += minus.px[static_cast<size_t>(mid + minus.w * y)] / 255.0;
                const int t = std::max(1, static_cast<int>(std::lround(thick)));
                int len = std::min(max_w, minus.ink_w());
                if ((len - t) & 1) --len;
                const int x0 = (max_w - len + 1) / 2;
                const double cy = s.baseline - minus.top + minus.ink_t + minus.ink_h() / 2.0;
                const int y0 = static_cast<int>(std::lround(cy - t / 2.0));
                const int ux = x0 + (len - t) / 2, uy = y0 - (len - t) / 2;
                paint(cell, [&](double x, double y) {
                    const bool across = x >= x0 && x < x0 + len && y >= y0 && y < y0 + t;
                    const bool up = x >= ux && x < ux + t && y >= uy && y < uy + len;
                    return across || up;
                });
                break;
            }
            case Kind::Lcd: {
                // Digits, signs and stops from the seven-segment face, letters
                // and the signs it lacks from the fourteen-segment one.
                const bool seven = std::strchr("0123456789-.:", ch) != nullptr;
                const Face& f = seven ? faces.lcd7 : faces.lcd14;
                const char drawn = (ch == 'c' || ch == 'f') ? static_cast<char>(ch - 'a' + 'A') : ch;
                Raster r;
                if (!render(f, drawn, ppem, lcd_xscale, r)) die(std::string("lcd glyph missing: ") + ch);
                int x;
                if (r.ink_w() > max_w) {
                    r = fitted(f, drawn, ppem, max_w, lcd_xscale);
                    x = (max_w - r.ink_w() + 1) / 2;
                } else if (ch == '.' || ch == ':' || ch == ',') {
                    x = (adv - r.ink_w()) / 2;
                } else {
                    // Where the reference digit's box, centred in this
                    // advance, puts the glyph.
                    const int box_x = (max_w - lcd_ref_w + 1) / 2;
                    x = box_x + (r.left + r.ink_l - lcd_ref_left);
                    x = std::clamp(x, 0, std::max(0, max_w - r.ink_w()));
                }
                place(cell, r, x, s.baseline);
                break;
            }
            case Kind::Text: {
                // In the digit fonts c and f are the capitals of the
                // temperature units.
                const bool digit_font = std::strchr(s.charset, 'a') == nullptr;
                const char drawn = digit_font && (ch == 'c' || ch == 'f') ? static_cast<char>(ch - 'a' + 'A') : ch;
                Raster r = fitted(faces.text, drawn, ppem, max_w);
                // Share the free columns in the ratio of the face's own side
                // bearings, so round and slanted letters sit as designed.
                const double lsb = std::max(0.0, static_cast<double>(r.left + r.ink_l));
                const double rsb = std::max(0.0, r.advance - (r.left + r.ink_r + 1));
                const int free = max_w - r.ink_w();
                int x = lsb + rsb > 0 ? static_cast<int>(std::lround(free * lsb / (lsb + rsb))) : free / 2;
                x = std::clamp(x, 0, free);
                // A glyph reaching past the top or bottom of the cell (a
                // comma's tail under large digits) moves inside it.
                int baseline = s.baseline;
                const int bottom = baseline - r.top + r.ink_b, top = baseline - r.top + r.ink_t;
                if (bottom > s.height - 1) baseline -= std::min(bottom - (s.height - 1), std::max(0, top));
                else if (top < 0) baseline += std::min(-top, std::max(0, s.height - 1 - bottom));
                place(cell, r, x, baseline);
                break;
            }
        }
        if (cell.lost > 0.5)
            std::fprintf(stderr, "font %d '%c': %.1f pixels of ink outside the cell\n", s.id, ch, cell.lost);
        out.cells.push_back(std::move(cell));
    }
    return out;
}

// The 4-bit strip: glyphs side by side, bottom row first, high nibble first.
std::vector<uint8_t> pack(const FontSpec& s, const Built& b, std::vector<int>& offsets) {
    std::vector<uint8_t> strip(static_cast<size_t>(s.pitch / 2 * s.height), 0);
    int col = 0;
    offsets.assign(1, 0);
    for (const Cell& c : b.cells) {
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int v = static_cast<int>(std::lround(c.v[static_cast<size_t>(x + c.w * y)] * 15.0f));
                const int sc = col + x;
                const int r = s.height - 1 - y;  // row 0 is the bottom line
                uint8_t& byte = strip[static_cast<size_t>(sc / 2 + r * s.pitch / 2)];
                byte |= static_cast<uint8_t>((sc & 1) ? v : v << 4);
            }
        col += c.w;
        offsets.push_back(col);
    }
    if (col > s.pitch) die("font " + std::to_string(s.id) + ": glyphs wider than the pitch");
    return strip;
}

std::string c_string(const char* s) {
    std::string out = "\"";
    for (; *s; ++s) {
        if (*s == '"' || *s == '\\') out += '\\';
        out += *s;
    }
    return out + "\"";
}

// Advance widths, character by character.
using W = std::vector<std::pair<char, int>>;

W same(const char* chars, int w) {
    W out;
    for (; *chars; ++chars) out.push_back({*chars, w});
    return out;
}

W join(W a, const W& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<FontSpec> specs() {
    const W w0 = {{'0', 8}, {'1', 4}, {'2', 8}, {'3', 7}, {'4', 7}, {'5', 8}, {'6', 7}, {'7', 8}, {'8', 7},
                  {'9', 8}, {':', 2}, {'.', 3}, {'-', 7}, {'A', 8}, {'B', 7}, {'C', 8}, {'D', 7}, {'E', 8},
                  {'F', 7}, {'G', 8}, {'H', 7}, {'I', 5}, {'J', 7}, {'K', 7}, {'L', 8}, {'M', 8}, {'N', 7},
                  {'O', 7}, {'P', 8}, {'Q', 7}, {'R', 8}, {'S', 7}, {'T', 8}, {'U', 7}, {'V', 8}, {'W', 8},
                  {'X', 7}, {'Y', 7}, {'Z', 8}, {'%', 8}, {'n', 6}, {'m', 10}};
    const W w2 = join(same("0123456789+-.ABDFGHIJKLMNOPQRSTUVWYZ", 8), {{'C', 7}, {'E', 9}, {'X', 7}});
    const W w3 = join(same("0123456789+-", 12), {{'.', 5}});
    const W w49 = {{'0', 15}, {'1', 15}, {'2', 16}, {'3', 14}, {'4', 15}, {'5', 15}, {'6', 15},
                   {'7', 15}, {'8', 16}, {'9', 14}, {'+', 15}, {',', 6},  {'-', 11}, {'.', 6},
                   {'/', 10}, {'d', 12}, {'k', 8},  {'n', 14}, {':', 8},  {'c', 14}, {'f', 10}};
    const W w5 = {{'!', 4},  {'"', 5},  {'#', 7},  {'$', 6},  {'%', 10}, {'&', 8},  {'\'', 3}, {'(', 3},
                  {')', 4},  {'*', 5},  {'+', 6},  {',', 3},  {'-', 4},  {'.', 4},  {'/', 3},  {'0', 6},
                  {'1', 6},  {'2', 6},  {'3', 6},  {'4', 7},  {'5', 6},  {'6', 6},  {'7', 7},  {'8', 6},
                  {'9', 6},  {':', 4},  {';', 4},  {'<', 6},  {'=', 7},  {'>', 6},  {'?', 7},  {'@', 11},
                  {'A', 9},  {'B', 8},  {'C', 8},  {'D', 8},  {'E', 8},  {'F', 7},  {'G', 9},  {'H', 8},
                  {'I', 3},  {'J', 6},  {'K', 8},  {'L', 7},  {'M', 10}, {'N', 7},  {'O', 9},  {'P', 8},
                  {'Q', 9},  {'R', 8},  {'S', 7},  {'T', 7},  {'U', 8},  {'V', 8},  {'W', 10}, {'X', 8},
                  {'Y', 7},  {'Z', 8},  {'[', 3},  {'\\', 3}, {']', 3},  {'^', 7},  {'_', 7},  {'`', 4},
                  {'a', 6},  {'b', 6},  {'c', 7},  {'d', 7},  {'e', 6},  {'f', 4},  {'g', 7},  {'h', 7},
                  {'i', 2},  {'j', 4},  {'k', 6},  {'l', 3},  {'m', 11}, {'n', 6},  {'o', 7},  {'p', 7},
                  {'q', 7},  {'r', 4},  {'s', 6},  {'t', 5},  {'u', 6},  {'v', 7},  {'w', 8},  {'x', 6},
                  {'y', 6},  {'z', 6},  {'{', 5},  {'|', 2},  {'}', 5},  {'~', 6}};
    const W w6 = {{'!', 5},  {'"', 7},  {'#', 8},  {'$', 8},  {'%', 14}, {'&', 10}, {'\'', 3}, {'(', 5},
                  {')', 5},  {'*', 5},  {'+', 9},  {',', 4},  {'-', 5},  {'.', 3},  {'/', 5},  {'0', 8},
                  {'1', 7},  {'2', 9},  {'3', 7},  {'4', 9},  {'5', 8},  {'6', 8},  {'7', 8},  {'8', 8},
                  {'9', 8},  {':', 5},  {';', 5},  {'<', 8},  {'=', 9},  {'>', 8},  {'?', 9},  {'@', 14},
                  {'A', 11}, {'B', 11}, {'C', 10}, {'D', 11}, {'E', 10}, {'F', 8},  {'G', 11}, {'H', 10},
                  {'I', 4},  {'J', 9},  {'K', 11}, {'L', 8},  {'M', 12}, {'N', 11}, {'O', 11}, {'P', 10},
                  {'Q', 11}, {'R', 10}, {'S', 10}, {'T', 9},  {'U', 10}, {'V', 10}, {'W', 14}, {'X', 10},
                  {'Y', 9},  {'Z', 10}, {'[', 4},  {'\\', 4}, {']', 5},  {'^', 8},  {'_', 9},  {'`', 4},
                  {'a', 8},  {'b', 9},  {'c', 8},  {'d', 9},  {'e', 8},  {'f', 5},  {'g', 9},  {'h', 9},
                  {'i', 3},  {'j', 5},  {'k', 8},  {'l', 3},  {'m', 13}, {'n', 9},  {'o', 9},  {'p', 9},
                  {'q', 9},  {'r', 6},  {'s', 7},  {'t', 6},  {'u', 8},  {'v', 8},  {'w', 12}, {'x', 8},
                  {'y', 8},  {'z', 7},  {'{', 9},  {'}', 8},  {'|', 1},  {'~', 2}};
    const W w7 = join(same("0123456789", 11), {{'+', 10}, {',', 4}, {'-', 7}, {'.', 4}, {'t', 6}, {'d', 8},
                                               {'k', 6}, {'n', 10}, {':', 6}, {'c', 9}, {'f', 9}});
    const W w8 = join(same("0123456789+", 12), {{',', 5}, {'-', 8}, {'.', 5}, {'/', 7}, {'d', 9}, {'k', 7},
                                                {'n', 11}, {':', 6}, {'c', 11}, {'f', 9}});
    static const char ascii5[] =
        "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    static const char ascii6[] =
        "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{}|~";
    return {
        {0, 13, 300, "0123456789:.-ABCDEFGHIJKLMNOPQRSTUVWXYZ%nm", w0, true, 11, 12},
        {1, 17, 140, "0123456789+-.", same("0123456789+-.", 8), true, 15, 16},
        {2, 17, 312, "0123456789+-.ABCDEFGHIJKLMNOPQRSTUVWXYZ", w2, true, 15, 16},
        {3, 21, 212, "0123456789+-.", w3, true, 19, 20},
        {4, 29, 324, "0123456789+,-./dkn:cf", w49, true, 27, 28},
        {5, 14, 588, ascii5, w5, false, 10, 11},
        {6, 18, 756, ascii6, w6, false, 13, 14},
        {7, 20, 224, "0123456789+,-.tdkn:cf", w7, false, 16, 17},
        {8, 23, 256, "0123456789+,-./dkn:cf", w8, false, 19, 20},
        {9, 29, 324, "0123456789+,-./dkn:cf", w49, false, 24, 26},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) die("usage: fontgen <proportional.otf> <lcd7.ttf> <lcd14.ttf> <out.cpp>");
    if (FT_Init_FreeType(&g_lib)) die("FreeType");
    Faces faces;
    faces.text = open_face(argv[1], FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT);
    faces.lcd7 = open_face(argv[2], FT_LOAD_NO_HINTING);
    faces.lcd14 = open_face(argv[3], FT_LOAD_NO_HINTING);
    // Unhinted, so the segments keep their drawn gaps; thickened a little so
    // the thin diagonals of the letters still read at 13 to 17 rows.
    faces.lcd7.embolden = 0.4;
    faces.lcd14.embolden = 0.4;

    std::string src;
    src += "// Generated by tools/fontgen (FreeType, from B612 Bold and DSEG7/DSEG14 Classic Bold);\n";
    src += "// remake with ./dev fonts. Font licences: gfx/FONTS-LICENSE.txt.\n";
    src += "#include <cstdint>\n\n#include \"gfx/font.h\"\n\nnamespace {\n\n";
    std::string table;
    for (const FontSpec& s : specs()) {
        if (static_cast<int>(std::strlen(s.charset)) != static_cast<int>(s.widths.size()))
            die("font " + std::to_string(s.id) + ": widths and character set differ");
        const Built b = build(s, faces);
        std::vector<int> offsets;
        const std::vector<uint8_t> strip = pack(s, b, offsets);
        const std::string n = std::to_string(s.id);
        src += "// Font " + n + ": " + std::to_string(s.height) + " rows, pitch " + std::to_string(s.pitch) + ".\n";
        src += "const uint8_t STRIP_" + n + "[] = {";
        for (size_t i = 0; i < strip.size(); ++i) {
            if (i % 24 == 0) src += "\n   ";
            char buf[8];
            std::snprintf(buf, sizeof buf, " 0x%02X,", strip[i]);
            src += buf;
        }
        src += "\n};\nconst uint16_t OFFSETS_" + n + "[] = {";
        for (size_t i = 0; i < offsets.size(); ++i) {
            if (i % 16 == 0) src += "\n   ";
            src += " " + std::to_string(offsets[i]) + ",";
        }
        src += "\n};\n\n";
        table += "    {STRIP_" + n + ", " + std::to_string(s.pitch) + ", " + std::to_string(s.height) + ", 0, " +
                 c_string(s.charset) + ", OFFSETS_" + n + "},\n";
    }
    src += "const Font FONTS[FONT_COUNT] = {\n" + table + "};\n\n}  // namespace\n\n";
    src += "const Font* font_get(FontId font) { return font >= 0 && font < FONT_COUNT ? &FONTS[font] : nullptr; }\n";

    FILE* out = std::fopen(argv[4], "w");
    if (!out) die(std::string("cannot write ") + argv[4]);
    std::fwrite(src.data(), 1, src.size(), out);
    std::fclose(out);
    return 0;
}
