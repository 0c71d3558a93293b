// zr40sim: the ZR-40-E simulator, in a window or headless.
#include <cstdio>
#include <string>

#include "host/platform/command_line.h"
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
    return cl.headless ? headless_run(cl.headless_options) : sdl_window_run(cl.window_options);
}
