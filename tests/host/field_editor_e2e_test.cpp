// The field editor from the bezel: the session script of
// tests/data/field_editor replayed through the host as the headless runner
// replays it, with the layouts, the store, the box and the legends checked
// on the way and two reference frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "fields/field_editor.h"
#include "fields/field_table.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "gfx/pixel.h"
#include "host/host_app.h"
#include "setup/installer_menu.h"
#include "setup/startup_screen.h"
#include "tests/support/golden.h"
#include "tests/support/virtual_clock_host.h"

namespace {

struct FieldEditorSession : ::testing::Test {
    VirtualClockHost session;

    void SetUp() override {
        HostOptions options;
        options.link.local_port = 0;  // any free port
        options.params = {{PARAM_DEMO_MODE, 0}};  // the attitude stands still
        session.load_script(ZR_SOURCE_DIR "/tests/data/field_editor/editor_session.txt");
        session.start(options);
    }
    void TearDown() override { session.finish(); }
    void run_to(double seconds) { session.run_to(static_cast<uint64_t>(seconds * 1000.0 + 0.5)); }
    static std::string box() { return std::string(value_box_get().title) + "/" + value_box_get().value; }
    static std::string legends() {
        const ButtonLegends v = button_legends_view();
        return std::string(v.left.text) + "|" + v.right.text;
    }
    static uint16_t slot(int s) { return field_layout_slot(MODE_ATTITUDE, 0, s); }
};

TEST_F(FieldEditorSession, TwoSlotsChangedKeptAndShownAfterTheLayoutsGoRound) {
    run_to(1.5);
    ASSERT_TRUE(startup_done());
    EXPECT_EQ(legends(), "MENU|1:3");
    EXPECT_EQ(slot(1), FIELD_BUS_VOLTS);
    EXPECT_EQ(slot(5), FIELD_NONE);

    run_to(2.2);  // MENU
    EXPECT_TRUE(field_editor_editing());
    EXPECT_EQ(field_editor_cursor_slot(), ATTITUDE_TAPE_SLOT);
    EXPECT_EQ(box(), "EDIT FIELDS/SEL FIELD");
    EXPECT_EQ(legends(), "NEXT|");

    run_to(2.7);  // on slot 1
    EXPECT_EQ(field_editor_cursor_slot(), 1);
    EXPECT_EQ(box(), "PUSH TO/CHANGE");
    EXPECT_EQ(legends(), "DONE|");

    run_to(3.3);  // BUS VOLTS -> SET ALT -> VERT SPD
    EXPECT_TRUE(field_editor_value_editing());
    EXPECT_EQ(box(), "DISPLAY/VERT SPD");
    EXPECT_EQ(slot(1), FIELD_VERT_SPD);
    EXPECT_EQ(layout_get(1), FIELD_VERT_SPD);  // stored with the change, the editor still open

    run_to(4.6);  // slot 5 now HDG, its id still being chosen
    EXPECT_EQ(field_editor_cursor_slot(), 5);
    EXPECT_EQ(box(), "DISPLAY/HDG");
    EXPECT_TRUE(value_box_get().show_decrease);
    EXPECT_TRUE(value_box_get().show_increase);
    expect_matches_golden("field_editor_slot", host_display_frame(), SCREEN_W, SCREEN_H);

    run_to(5.5);  // DONE: closed and saved
    EXPECT_FALSE(field_editor_active());
    EXPECT_FALSE(installer_menu_active());
    EXPECT_EQ(layout_get(1), FIELD_VERT_SPD);
    EXPECT_EQ(layout_get(5), FIELD_HDG);
    EXPECT_EQ(box(), "/");
    EXPECT_EQ(legends(), "MENU|1:3");

    // The right button round the four layouts.
    const struct {
        double at;
        int32_t layout;
        const char* legends;
    } steps[] = {{6.3, 1, "MENU|2:3"}, {6.8, 2, "MENU|3:3"}, {7.3, 3, "|AI"}, {7.8, 0, "MENU|1:3"}};
    for (const auto& s : steps) {
        run_to(s.at);
        EXPECT_EQ(field_layout_current(MODE_ATTITUDE), s.layout) << s.at;
        EXPECT_EQ(param_get(PARAM_USER_VIEW), s.layout) << s.at;
        EXPECT_EQ(legends(), s.legends) << s.at;
    }
    // Back on the first layout: the two new fields where they were put.
    EXPECT_EQ(slot(1), FIELD_VERT_SPD);
    EXPECT_EQ(slot(5), FIELD_HDG);
    expect_matches_golden("field_editor_layout_edited", host_display_frame(), SCREEN_W, SCREEN_H);

    // MENU and NEXT without a turn: SETUP, nothing in the layouts changed.
    const uint32_t generation = layout_generation();
    run_to(8.7);
    EXPECT_TRUE(field_editor_editing());
    run_to(9.5);
    EXPECT_FALSE(field_editor_active());
    EXPECT_TRUE(installer_menu_active());
    EXPECT_FALSE(install_mode_get());
    EXPECT_EQ(layout_generation(), generation);
    EXPECT_EQ(slot(1), FIELD_VERT_SPD);
    EXPECT_EQ(slot(5), FIELD_HDG);
}

}  // namespace
