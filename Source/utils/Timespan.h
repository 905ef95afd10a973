// Timespan: a duration in whole seconds plus microseconds. It belongs to the Timestamp family and
// is declared with it (a time minus a time is a span, a time plus a span is a time).
#pragma once

#include "utils/Timestamp.h"
