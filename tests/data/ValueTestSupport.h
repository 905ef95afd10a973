// Helpers shared by the value tests: the encoding of a value as toStream writes it, and the held
// value read back in its base unit.
#pragma once

#include <string>

#include "data/DataValue.h"
#include "support/MemoryStreams.h"

namespace value_test {

using testing_support::FromHex;
using testing_support::MemoryOutStream;
using testing_support::ToHex;

// The bytes toStream writes for `value`; `count` receives toStream's result.
inline std::string Encode(const DataValue& value, unsigned* count = nullptr) {
  MemoryOutStream sink;
  unsigned written = value.toStream(sink);
  if (count != nullptr) *count = written;
  return sink.bytes();
}

// The held value read in the base unit.
inline double Held(const DataValue& value) {
  double x = -12345.0;
  value.copyTo(value.getBaseUnit(), x);
  return x;
}

}  // namespace value_test
