// A menu session for the tests of the INSTALL and SETUP menus and their
// procedures: the instrument started as at power-up, the start-up screen
// skipped, and the bezel's controls worked through the real event chain
// (control levels, the event detector and dispatcher on paint passes, the
// page manager's left-button walk), with a rendered frame after each step so
// that every draw rule runs as on the instrument.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/controls.h"
#include "frame/display_filter.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "gfx/pixel.h"
#include "host/app_init.h"
#include "pages/overlay_timeout.h"
#include "pages/page_manager.h"
#include "setup/installer_items.h"
#include "setup/installer_menu.h"
#include "setup/startup_screen.h"
#include "tests/support/control_passes.h"
#include "tests/support/frame_tick.h"

class MenuSession : public ::testing::Test {
protected:
    std::vector<Pixel> frame_buffer = std::vector<Pixel>(SCREEN_PIXELS, 0);

    void SetUp() override { start(); }

    void start()
    {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        overlays_close_all();
        frame();
    }

    static void passes(int n) { control_passes(n); }
    void frame() { render_frame(frame_buffer.data()); }
    // One frame tick of time (20 ms) and the frame, as the host runs them.
    void tick()
    {
        world_step();
        frame();
    }
    void press(void (*set)(int32_t))
    {
        control_click(set);
        frame();
    }
    void left() { press(controls_set_left_pressed); }
    void push() { press(controls_set_knob_pushed); }
    void right() { press(controls_set_right_pressed); }
    // The right button held past the hold time.
    void right_hold()
    {
        controls_set_right_pressed(1);
        passes(120);
        controls_set_right_pressed(0);
        passes(2);
        frame();
    }
    void turn(int n)
    {
        control_turn(n);
        frame();
    }

    // The left button's walk: MENU opens the field editor, the next push
    // the SETUP menu, the next the INSTALL menu.
    void open_setup()
    {
        left();
        left();
        ASSERT_TRUE(installer_menu_active());
        ASSERT_FALSE(install_mode_get());
    }
    void open_install()
    {
        open_setup();
        left();
        ASSERT_TRUE(install_mode_get());
    }
    // Opens the item's menu and turns to the item from the title page.
    void open_at(int32_t item)
    {
        if (item <= INSTALL_LAST) {
            open_install();
            turn(item + 1);
        } else {
            open_setup();
            turn(item - SETUP_FIRST + 1);
        }
        ASSERT_EQ(installer_menu_selected(), item);
    }

    // The menu alone (value box, message box and soft keys) drawn once more
    // on black, so the pages around it do not enter a reference image.
    static std::vector<Pixel> menu_picture()
    {
        std::vector<Pixel> layer(SCREEN_PIXELS, 0xFF000000);
        value_box_clear();
        installer_menu_draw();
        value_box_draw(layer.data());
        installer_soft_keys_draw(layer.data());
        return layer;
    }

    static const ValueBox& box() { return value_box_get(); }
    // What the left soft key says ("" when it says nothing).
    static std::string left_key()
    {
        const SoftKey k = installer_soft_keys_view().left;
        return k.text != nullptr ? k.text : "";
    }
    static std::string title() { return box().title; }
    static std::string value() { return box().value; }
};
