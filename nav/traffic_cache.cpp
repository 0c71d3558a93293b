#include "nav/traffic_cache.h"

#include <algorithm>
#include <array>
#include <bit>

#include "gfx/sprites.h"
#include "traffic/traffic_store.h"

namespace {

struct KeptSymbol {
    bool valid = false;
    int32_t sprite = -1;
    // Bit patterns: the very same input gives the very same pixels.
    uint32_t x = 0, y = 0, degrees = 0;
    TurnedSymbol turned;
};

struct KeptPlace {
    bool valid = false;
    TrafficPlaceKey key;
    bool placed = false;
    float x = 0.0f, y = 0.0f;
};

constexpr int USES = 2;

struct TrafficCache {
    bool backdrop_valid = false;
    TrafficBackdropKey backdrop_key;
    std::array<Pixel, SCREEN_PIXELS> backdrop{};
    std::array<KeptPlace, TRAFFIC_POOL_SIZE> places{};
    // Slot by slot, the target's symbol then its trend arrow.
    std::array<KeptSymbol, TRAFFIC_POOL_SIZE * USES> symbols{};
};

}  // namespace

static TrafficCache s_cache;

void traffic_cache_init() { s_cache = TrafficCache{}; }

bool traffic_backdrop_restore(Pixel* background, const TrafficBackdropKey& key)
{
    if (!s_cache.backdrop_valid || !(s_cache.backdrop_key == key))
        return false;
    std::copy(s_cache.backdrop.begin(), s_cache.backdrop.end(), background);
    return true;
}

void traffic_backdrop_keep(const Pixel* background, const TrafficBackdropKey& key)
{
    std::copy(background, background + SCREEN_PIXELS, s_cache.backdrop.begin());
    s_cache.backdrop_key = key;
    s_cache.backdrop_valid = true;
}

bool traffic_place_find(int32_t slot, const TrafficPlaceKey& key, bool* placed, float* x, float* y)
{
    if (slot < 0 || slot >= TRAFFIC_POOL_SIZE)
        return false;
    const KeptPlace& k = s_cache.places[static_cast<size_t>(slot)];
    if (!k.valid || !(k.key == key))
        return false;
    *placed = k.placed;
    *x = k.x;
    *y = k.y;
    return true;
}

void traffic_place_keep(int32_t slot, const TrafficPlaceKey& key, bool placed, float x, float y)
{
    if (slot < 0 || slot >= TRAFFIC_POOL_SIZE)
        return;
    s_cache.places[static_cast<size_t>(slot)] = KeptPlace{true, key, placed, x, y};
}

const TurnedSymbol* traffic_turned_symbol(int32_t slot, TrafficSymbolUse use, int32_t sprite, float x, float y,
                                          float degrees)
{
    if (slot < 0 || slot >= TRAFFIC_POOL_SIZE)
        return nullptr;
    KeptSymbol& k = s_cache.symbols[static_cast<size_t>(slot * USES + (use == TrafficSymbolUse::TREND ? 1 : 0))];
    const uint32_t bx = std::bit_cast<uint32_t>(x);
    const uint32_t by = std::bit_cast<uint32_t>(y);
    const uint32_t bd = std::bit_cast<uint32_t>(degrees);
    if (k.valid && k.sprite == sprite && k.x == bx && k.y == by && k.degrees == bd)
        return &k.turned;
    const Sprite& s = sprite_get(sprite);
    k.valid = symbol_turn(SCREEN_W, SCREEN_H, SymbolImage{s.pixels, s.width, s.height}, x, y, degrees, &k.turned);
    k.sprite = sprite;
    k.x = bx;
    k.y = by;
    k.degrees = bd;
    return k.valid ? &k.turned : nullptr;
}
