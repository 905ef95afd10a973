// A one-dimensional array of T seen through virtual accessors, so that small fixed vectors (such as
// a geographic position) can be read and written element by element by generic code.
#pragma once

#include <cstddef>

template <typename T>
class I1D {
public:
  virtual ~I1D() = default;

  // Number of elements.
  virtual size_t size() const = 0;
  // Copies the element at `index` into `out`; false (`out` unchanged) when the index is not
  // below size().
  virtual bool get(size_t index, T& out) const = 0;
  // Stores `value` at `index`; false (nothing stored) when the index is not below size().
  virtual bool set(size_t index, const T& value) = 0;
};
