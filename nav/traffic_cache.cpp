#include "nav/traffic_cache.h"

#include <algorithm>
#include <array>

#include "gfx/sprites.h"
#include "traffic/traffic_store.h"

namespace {

constexpr int DEGREES = 360;
// The target arrow, the diamond and the trend arrow, with room for more.
constexpr int TURNED_SETS = 4;

// One sprite turned to every whole degree, turned when first asked for
// (after a new sprite table, again).
struct TurnedSet {
    int32_t sprite = -1;
    uint32_t loads = 0;
    std::array<bool, DEGREES> ready{};
    std::array<bool, DEGREES> kept{};  // false: too large to keep
    std::array<TurnedSymbol, DEGREES> turns{};
};

struct KeptPlace {
    bool valid = false;
    TrafficPlaceKey key;
    bool known = false;
    float east = 0.0f, south = 0.0f;
};

struct TrafficCache {
    bool backdrop_valid = false;
    TrafficBackdropKey backdrop_key;
    std::array<Pixel, SCREEN_PIXELS> backdrop{};
    std::array<KeptPlace, TRAFFIC_POOL_SIZE> places{};
    std::array<TurnedSet, TURNED_SETS> turned{};
    // The last frame's key, and what was kept of the status line, highlight
    // and targets for a key seen twice running.
    bool last_valid = false;
    TrafficTargetsKey last_key;
    bool targets_valid = false;
    TrafficTargetsKey targets_key;
    std::array<Pixel, SCREEN_PIXELS> targets{};
    std::array<uint8_t, TRAFFIC_POOL_SIZE> shown{};
    int32_t shown_count = 0;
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

bool traffic_offsets_find(int32_t slot, const TrafficPlaceKey& key, bool* known, float* east, float* south)
{
    if (slot < 0 || slot >= TRAFFIC_POOL_SIZE)
        return false;
    const KeptPlace& k = s_cache.places[static_cast<size_t>(slot)];
    if (!k.valid || !(k.key == key))
        return false;
    *known = k.known;
    *east = k.east;
    *south = k.south;
    return true;
}

void traffic_offsets_keep(int32_t slot, const TrafficPlaceKey& key, bool known, float east, float south)
{
    if (slot < 0 || slot >= TRAFFIC_POOL_SIZE)
        return;
    s_cache.places[static_cast<size_t>(slot)] = KeptPlace{true, key, known, east, south};
}

const TurnedSymbol* traffic_turned_symbol(int32_t sprite, int32_t degrees)
{
    TurnedSet* set = nullptr;
    for (TurnedSet& t : s_cache.turned) {
        if (t.sprite == sprite || t.sprite < 0) {
            set = &t;
            break;
        }
    }
    if (set == nullptr)
        return nullptr;
    if (set->sprite != sprite || set->loads != sprites_load_count()) {
        set->ready.fill(false);
        set->sprite = sprite;
        set->loads = sprites_load_count();
    }
    const size_t d = static_cast<size_t>(((degrees % DEGREES) + DEGREES) % DEGREES);
    if (!set->ready[d]) {
        // In the middle of the display, where every turn fits.
        const Sprite& s = sprite_get(sprite);
        set->kept[d] = symbol_turn(SCREEN_W, SCREEN_H, SymbolImage{s.pixels, s.width, s.height}, SCREEN_W / 2,
                                   SCREEN_H / 2, static_cast<float>(d), &set->turns[d]) &&
                       set->turns[d].fits;
        set->ready[d] = true;
    }
    return set->kept[d] ? &set->turns[d] : nullptr;
}

bool traffic_targets_restore(Pixel* overlay, const TrafficTargetsKey& key, int32_t* shown_count)
{
    if (!s_cache.targets_valid || !(s_cache.targets_key == key))
        return false;
    std::copy(s_cache.targets.begin(), s_cache.targets.end(), overlay);
    for (TrafficRecord* t = traffic_first(); t != nullptr; t = traffic_next(t))
        t->shown = s_cache.shown[t->index];
    *shown_count = s_cache.shown_count;
    s_cache.last_key = key;
    s_cache.last_valid = true;
    return true;
}

void traffic_targets_drawn(const Pixel* overlay, const TrafficTargetsKey& key, int32_t shown_count)
{
    // Kept the second time running: a picture that changes every frame is
    // never copied.
    if (s_cache.last_valid && s_cache.last_key == key) {
        std::copy(overlay, overlay + SCREEN_PIXELS, s_cache.targets.begin());
        s_cache.shown.fill(0);
        for (const TrafficRecord* t = traffic_first(); t != nullptr; t = traffic_next(t))
            s_cache.shown[t->index] = t->shown;
        s_cache.shown_count = shown_count;
        s_cache.targets_key = key;
        s_cache.targets_valid = true;
    }
    s_cache.last_key = key;
    s_cache.last_valid = true;
}
