// Whether anything modal is open: a set-value element, the field editor, a
// menu, the brightness overlay, the transponder page or the traffic menu.
// It asks each of them, so it stands above them all, with the pages: the
// page manager, the slip and battery indicators and the set-value sequences
// ask it.
#pragma once

// True when none of them is open.
bool nothing_modal_open();
