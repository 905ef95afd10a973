/*
 * Formats the arguments straight into the shared message stream with vfprintf and flushes before
 * returning.
 */
#include "layers/HDF5Print.h"

#include <cstdarg>
#include <cstdio>

#include "utils/MessageStream.h"

void HDF5Print(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(MessageStream::Get(), format, args);
  va_end(args);
  std::fflush(MessageStream::Get());
}
