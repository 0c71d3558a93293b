// The heading page comes with its own change; until then it draws nothing
// and reports the rose style.
#include "nav/heading_page.h"

void heading_page_apply_layout() {}
void heading_page_draw(Pixel*, Pixel*) {}
int32_t heading_page_style() { return HEADING_STYLE_ROSE; }
void heading_tape_build() {}
