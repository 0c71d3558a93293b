// The calibration procedures come with their own change; until then no
// screen is drawn.
#include "setup/calibration.h"

void calibration_screens_draw(Pixel*) {}
