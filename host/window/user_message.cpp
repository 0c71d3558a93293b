#include "host/window/user_message.h"

#include <cstdio>

namespace {

struct UserMessages {
    void (*show)(const char* title, const char* text) = nullptr;
};

UserMessages s_messages;

}  // namespace

void host_message_sink_set(void (*show)(const char* title, const char* text)) { s_messages.show = show; }

void host_show_message(const char* title, const char* text) {
    if (s_messages.show) {
        s_messages.show(title, text);
    } else {
        std::fprintf(stderr, "%s: %s\n", title, text);
    }
}
