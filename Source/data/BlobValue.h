// BlobValue: an array value, the bytes of a StrValue read as elements of one BlobType (width,
// signedness, byte order), such as a sensor's spectrum or image line. The bytes are encoded in a
// log record exactly as a string value's; the element count is the byte length divided by the
// element size. Unlike the numeric values, the elements are kept in the blob's own unit (not its
// base unit) and converted on access: get and set take the caller's unit, and the array forms
// walk one-, two- and three-dimensional arrays in row-major order element by element.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "data/BlobType.h"
#include "data/StrValue.h"
#include "data/ValueConversions.h"

class ElementURI;

class BlobValue : public StrValue {
public:
  // Bytes per element by BlobType.
  static constexpr size_t ELEMENT_SIZE[BLOB_TYPE_COUNT] = {0, 1, 2, 2, 4, 4, 8, 8, 1, 2,
                                                           2, 4, 4, 8, 8, 4, 4, 8, 8};
  // ELEMENT_SIZE of `type`; 0 for a type outside the table (treated as NOT_BLOB).
  static size_t ElementSize(BlobType type) {
    return type < BLOB_TYPE_COUNT ? ELEMENT_SIZE[type] : 0;
  }

  // Empty, with the unit and blob type of `uri`.
  explicit BlobValue(const ElementURI& uri);
  // `count` elements copied from `raw` (setFromRaw).
  BlobValue(const void* raw, size_t count, const ElementURI& uri);
  // `count` elements set one by one from numbers given in `unit`.
  BlobValue(const Unit& unit, const int* values, size_t count, const ElementURI& uri);
  BlobValue(const Unit& unit, const float* values, size_t count, const ElementURI& uri);
  BlobValue(const Unit& unit, const double* values, size_t count, const ElementURI& uri);

  // A new BlobValue with the same unit, blob type and bytes.
  DataValue* copy() const override;
  // The byte length, " bytes of " and the name of `unit`, for example "24 bytes of count".
  Str toString(const Unit& unit) const override;
  // toString(getUnit()); the raw bytes are not text.
  Str toString() const override;

  BlobType getBlobType() const { return blobType_; }
  size_t getElementCount() const;

  // Element `index` converted from the blob's unit to `unit` (unchanged when `unit` is the blob's
  // own unit object). False, with `out` NaN, when the blob type has no elements or `index` is not
  // below the element count.
  bool get(size_t index, const Unit& unit, double& out) const;
  // Stores `x`, given in `unit`, as element `index` in the blob's unit: integer elements take it
  // truncated toward zero keeping its low bits, float elements rounded to their precision. False,
  // with the blob unchanged, under the same conditions as get.
  bool set(size_t index, const Unit& unit, double x);
  // The bytes become `count` elements copied from `raw` (zeros for null `raw`).
  void setFromRaw(const void* raw, size_t count);

  // Array forms for T = int, float, double. setFrom makes the blob hold exactly the given
  // elements, set from numbers in `unit`; false when the blob type has no elements. copyTo fills
  // `values` with elements read in `unit` and returns how many it copied (it stops at the end of
  // the blob). The two- and three-dimensional forms walk the indices in row-major order.
  template <typename T>
  bool setFrom(const Unit& unit, const T* values, size_t count);
  template <typename T>
  bool setFrom(const Unit& unit, const T* const* values, size_t count1, size_t count2);
  template <typename T>
  bool setFrom(const Unit& unit, const T* const* const* values, size_t count1, size_t count2,
               size_t count3);
  template <typename T>
  size_t copyTo(const Unit& unit, T* values, size_t count) const;
  template <typename T>
  size_t copyTo(const Unit& unit, T* const* values, size_t count1, size_t count2) const;
  template <typename T>
  size_t copyTo(const Unit& unit, T* const* const* values, size_t count1, size_t count2,
                size_t count3) const;
  using StrValue::copyTo;
  using StrValue::setFrom;

private:
  BlobValue(const Unit* unit, BlobType blobType, const Str& bytes);
  // Sizes the blob for `count` elements; false when the type has no elements or the size does
  // not fit.
  bool resize(size_t count);
  // Elements first .. first + count - 1 from / into a row of the caller's array.
  template <typename T>
  bool setRange(const Unit& unit, const T* values, size_t first, size_t count);
  template <typename T>
  size_t copyRange(const Unit& unit, T* values, size_t first, size_t count) const;

  BlobType blobType_;
};

// ---- array forms ----

template <typename T>
bool BlobValue::setRange(const Unit& unit, const T* values, size_t first, size_t count) {
  static_assert(std::is_same<T, int>::value || std::is_same<T, float>::value ||
                    std::is_same<T, double>::value,
                "blob arrays are int, float or double");
  for (size_t i = 0; i < count; ++i) {
    if (!set(first + i, unit, static_cast<double>(values[i]))) return false;
  }
  return true;
}

template <typename T>
size_t BlobValue::copyRange(const Unit& unit, T* values, size_t first, size_t count) const {
  static_assert(std::is_same<T, int>::value || std::is_same<T, float>::value ||
                    std::is_same<T, double>::value,
                "blob arrays are int, float or double");
  const size_t elements = getElementCount();
  if (first >= elements) return 0;
  const size_t available = elements - first < count ? elements - first : count;
  if (available == 0) return 0;
  if constexpr (std::is_same<T, double>::value) {
    if (blobType_ == BLOB_FLOAT64LE && &unit == &getUnit()) {
      std::memcpy(values, value_.data() + first * sizeof(double), available * sizeof(double));
      return available;
    }
  }
  for (size_t i = 0; i < available; ++i) {
    double x = 0.0;
    get(first + i, unit, x);
    if constexpr (std::is_same<T, int>::value) {
      values[i] = value_conversions::TruncateToInt(x);
    } else {
      values[i] = static_cast<T>(x);
    }
  }
  return available;
}

template <typename T>
bool BlobValue::setFrom(const Unit& unit, const T* values, size_t count) {
  return resize(count) && setRange(unit, values, 0, count);
}

template <typename T>
bool BlobValue::setFrom(const Unit& unit, const T* const* values, size_t count1, size_t count2) {
  if (count2 != 0 && count1 > Str::NO_POS / count2) return false;
  if (!resize(count1 * count2)) return false;
  for (size_t i = 0; i < count1; ++i) {
    if (!setRange(unit, values[i], i * count2, count2)) return false;
  }
  return true;
}

template <typename T>
bool BlobValue::setFrom(const Unit& unit, const T* const* const* values, size_t count1,
                        size_t count2, size_t count3) {
  const size_t row = count2 * count3;
  if ((count3 != 0 && count2 > Str::NO_POS / count3) || (row != 0 && count1 > Str::NO_POS / row)) {
    return false;
  }
  if (!resize(count1 * row)) return false;
  for (size_t i = 0; i < count1; ++i) {
    for (size_t j = 0; j < count2; ++j) {
      if (!setRange(unit, values[i][j], i * row + j * count3, count3)) return false;
    }
  }
  return true;
}

template <typename T>
size_t BlobValue::copyTo(const Unit& unit, T* values, size_t count) const {
  return copyRange(unit, values, 0, count);
}

template <typename T>
size_t BlobValue::copyTo(const Unit& unit, T* const* values, size_t count1,
                         size_t count2) const {
  size_t copied = 0;
  for (size_t i = 0; i < count1; ++i) {
    const size_t n = copyRange(unit, values[i], i * count2, count2);
    copied += n;
    if (n < count2) break;
  }
  return copied;
}

template <typename T>
size_t BlobValue::copyTo(const Unit& unit, T* const* const* values, size_t count1, size_t count2,
                         size_t count3) const {
  size_t copied = 0;
  for (size_t i = 0; i < count1; ++i) {
    for (size_t j = 0; j < count2; ++j) {
      const size_t n = copyRange(unit, values[i][j], (i * count2 + j) * count3, count3);
      copied += n;
      if (n < count3) return copied;
    }
  }
  return copied;
}
