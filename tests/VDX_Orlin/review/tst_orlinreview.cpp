// Qt Quick Test runner of the FMD review screen. Suites named tst_walk_* run
// in a window under Xvfb over the real player; the others run offscreen over
// the stand-in player with a pretend video.
#include "reviewfixture.h"

#include <QtQuickTest/quicktest.h>

using orlinreview::Setup;

QUICK_TEST_MAIN_WITH_SETUP(orlin_review, Setup)
