// Whether anything modal is open: a set-value element, the field editor, a
// menu, the brightness overlay, the transponder page or the traffic menu.
// It asks each of them, so it sits above them all; the pages, the slip
// indicator and the set-value sequences ask it.
#pragma once

// True when none of them is open.
bool nothing_modal_open();
