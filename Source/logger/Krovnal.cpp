/*
 * Ignores its arguments and returns 0 at once.
 */
#include "logger/Krovnal.h"

int Krovnal::Run(int, char**) { return 0; }
