// zr40sim: the ZR-40-E simulator, in a window or headless (or in a web page).
#include <cstdio>
#include <string>

#include "host/platform/command_line.h"
#if defined(__EMSCRIPTEN__)
#include "host/platform/web/web_page.h"
#endif
#include "setup/startup_screen.h"
#include "zr_version.h"

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!command_line_parse(argc, argv, &cl, &error)) {
        std::fprintf(stderr, "zr40sim: %s\n\n%s", error.c_str(), USAGE_TEXT);
        return 2;
    }
    if (cl.help) {
        std::fputs(USAGE_TEXT, stdout);
        return 0;
    }
    if (cl.version) {
        // The simulator's own version first (the form tools such as help2man
        // read), then the instrument software it plays.
        std::printf("zr40sim %s\nZR-40-E instrument software %s\n", ZR_VERSION, SOFTWARE_VERSION);
        return 0;
    }
    if (!recorder_check(cl.headless_options.host.record, &error)) {
        std::fprintf(stderr, "zr40sim: %s\n", error.c_str());
        return 2;
    }
    cl.headless_options.host.record.program_version = ZR_VERSION;
    cl.window_options.host.record.program_version = ZR_VERSION;
    if (!cl.replay.path.empty()) {
        // The run is the recorded one: its options, its settings, its input.
        HostOptions recorded;
        if (!replay_load(cl.replay, &error) || !command_line_replay_options(cl, &recorded, &error)) {
            std::fprintf(stderr, "zr40sim: %s\n", error.c_str());
            return 2;
        }
        if (replay_program_version() != ZR_VERSION)
            std::fprintf(stderr, "zr40sim: the recording was made by zr40sim %s; this is %s, so frames may differ\n",
                         replay_program_version().c_str(), ZR_VERSION);
        cl.headless_options.host = recorded;
        cl.window_options.host = recorded;
    }
#if defined(__EMSCRIPTEN__)
    // In a web page: the page's canvas in place of the window; a headless
    // run (a scripted run, the self-test) shows its last picture there.
    if (cl.headless) {
        const int code = headless_run(cl.headless_options);
        web_show_last_window_image();
        return code;
    }
    WebOptions web;
    web.host = cl.window_options.host;
    web.dialogs = cl.window_options.dialogs;
    return web_run(web);
#else
    return cl.headless ? headless_run(cl.headless_options) : sdl_window_run(cl.window_options);
#endif
}
