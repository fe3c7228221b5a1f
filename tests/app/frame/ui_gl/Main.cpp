/*
 * Gives this directory's test program its entry point through the shared Qt macro.
 */
#include "support/QtTestMain.h"

BRENNOT_QT_TEST_MAIN()
