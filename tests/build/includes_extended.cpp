// Compiled alone, with one option at a time, by the build-guard tests: calc/extended.h must refuse it.
#include "calc/extended.h"
