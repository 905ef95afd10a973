// HDF5Print: prints one of the lines that the HDF5 layer and writer print themselves (outside the
// logger), printf style, where the run's messages go (MessageStream), and flushes it so that it
// keeps its place among them.
#pragma once

void HDF5Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
