// A recording-layer source that includes a header of the main window: an
// include that points up. The build must refuse to compile it, as the layer
// script refuses it; the tests check both.

#include "app/main_window.h"
#include "recording/recording_file.h"
