/*
 * Decodes and encodes single blob elements as doubles and converts them between the caller's unit
 * and the blob's own. LoadElement and StoreElement pick width, signedness and byte order from the
 * blob type; get and set check the index, then address the bytes at index times element size. The
 * constructors settle unit and blob type first and fill the bytes afterwards, because every size
 * calculation depends on the type. A double has 53 significant bits, so 64-bit integers beyond
 * 2^53 can be rounded on the way through.
 */
#include "data/BlobValue.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/ElementURI.h"
#include "utils/AuvMath.h"

namespace {

// Both powers of two are exact as doubles, so the range tests in LowBits have sharp edges; the
// largest int64_t, 2^63 - 1, would itself round up to 2^63.
const double TWO_TO_63 = 9223372036854775808.0;
const double TWO_TO_64 = 18446744073709551616.0;

// Copies through memcpy because `bytes` may be unaligned for T. The unflipped path takes the host
// to be little-endian.
template <typename T>
T LoadAs(const char* bytes, bool bigEndian) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return bigEndian ? AuvMath::FlipEndian(value) : value;
}

template <typename T>
void StoreAs(char* bytes, T value, bool bigEndian) {
  if (bigEndian) value = AuvMath::FlipEndian(value);
  std::memcpy(bytes, &value, sizeof value);
}

// The element at `bytes` as a double.
double LoadElement(const char* bytes, BlobType type) {
  switch (type) {
    case BLOB_INT8: return LoadAs<int8_t>(bytes, false);
    case BLOB_INT16LE: return LoadAs<int16_t>(bytes, false);
    case BLOB_INT16BE: return LoadAs<int16_t>(bytes, true);
    case BLOB_INT32LE: return LoadAs<int32_t>(bytes, false);
    case BLOB_INT32BE: return LoadAs<int32_t>(bytes, true);
    case BLOB_INT64LE: return static_cast<double>(LoadAs<int64_t>(bytes, false));
    case BLOB_INT64BE: return static_cast<double>(LoadAs<int64_t>(bytes, true));
    case BLOB_UINT8: return LoadAs<uint8_t>(bytes, false);
    case BLOB_UINT16LE: return LoadAs<uint16_t>(bytes, false);
    case BLOB_UINT16BE: return LoadAs<uint16_t>(bytes, true);
    case BLOB_UINT32LE: return LoadAs<uint32_t>(bytes, false);
    case BLOB_UINT32BE: return LoadAs<uint32_t>(bytes, true);
    case BLOB_UINT64LE: return static_cast<double>(LoadAs<uint64_t>(bytes, false));
    case BLOB_UINT64BE: return static_cast<double>(LoadAs<uint64_t>(bytes, true));
    case BLOB_FLOAT32LE: return LoadAs<float>(bytes, false);
    case BLOB_FLOAT32BE: return LoadAs<float>(bytes, true);
    case BLOB_FLOAT64LE: return LoadAs<double>(bytes, false);
    case BLOB_FLOAT64BE: return LoadAs<double>(bytes, true);
    // Reached for NOT_BLOB and for numbers outside the table.
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

// The low 64 bits of `x` truncated toward zero, as two's complement. Values from 2^63 to 2^64 go
// through the unsigned conversion, larger magnitudes are reduced modulo 2^64, and NaN and the
// infinities give the processor's "integer indefinite" 2^63, all without undefined behaviour.
uint64_t LowBits(double x) {
  double t = std::trunc(x);
  // The low 32 bits of this pattern are zero, so NaN and the infinities store 0 in elements of 8,
  // 16 or 32 bits.
  if (!std::isfinite(t)) return UINT64_C(1) << 63;
  if (t >= -TWO_TO_63 && t < TWO_TO_63) return static_cast<uint64_t>(static_cast<int64_t>(t));
  // For example, -2^63 - 2048 stays as it is under fmod and becomes 2^63 - 2048 after the
  // addition, which the signed conversion below can take.
  if (t >= TWO_TO_64 || t < -TWO_TO_63) {
    t = std::fmod(t, TWO_TO_64);  // exact; keeps the sign
    if (t < 0) t += TWO_TO_64;
  }
  return t >= TWO_TO_63 ? static_cast<uint64_t>(t)
                        : static_cast<uint64_t>(static_cast<int64_t>(t));
}

// Stores `x` into the element at `bytes`.
void StoreElement(char* bytes, BlobType type, double x) {
  // Signed and unsigned types of one width share a case because their low bits are the same: -1
  // stores 0xFF, read back as -1 or 255 by type. An out-of-range number wraps: 300.7 truncates to
  // 300 (0x12C) and leaves 0x2C, or 44, in one byte.
  switch (type) {
    case BLOB_INT8:
    case BLOB_UINT8: StoreAs(bytes, static_cast<uint8_t>(LowBits(x)), false); break;
    case BLOB_INT16LE:
    case BLOB_UINT16LE: StoreAs(bytes, static_cast<uint16_t>(LowBits(x)), false); break;
    case BLOB_INT16BE:
    case BLOB_UINT16BE: StoreAs(bytes, static_cast<uint16_t>(LowBits(x)), true); break;
    case BLOB_INT32LE:
    case BLOB_UINT32LE: StoreAs(bytes, static_cast<uint32_t>(LowBits(x)), false); break;
    case BLOB_INT32BE:
    case BLOB_UINT32BE: StoreAs(bytes, static_cast<uint32_t>(LowBits(x)), true); break;
    case BLOB_INT64LE:
    case BLOB_UINT64LE: StoreAs(bytes, LowBits(x), false); break;
    case BLOB_INT64BE:
    case BLOB_UINT64BE: StoreAs(bytes, LowBits(x), true); break;
    case BLOB_FLOAT32LE: StoreAs(bytes, static_cast<float>(x), false); break;
    case BLOB_FLOAT32BE: StoreAs(bytes, static_cast<float>(x), true); break;
    case BLOB_FLOAT64LE: StoreAs(bytes, x, false); break;
    case BLOB_FLOAT64BE: StoreAs(bytes, x, true); break;
    default: break;
  }
}

}  // namespace

BlobValue::BlobValue(const ElementURI& uri)
    : StrValue(nullptr, 0, uri.getUnit()), blobType_(uri.getBlobType()) {}

BlobValue::BlobValue(const void* raw, size_t count, const ElementURI& uri) : BlobValue(uri) {
  setFromRaw(raw, count);
}

// The result of setFrom is dropped here and in the next two constructors; with a type that has no
// elements the blob stays empty.
BlobValue::BlobValue(const Unit& unit, const int* values, size_t count, const ElementURI& uri)
    : BlobValue(uri) {
  setFrom(unit, values, count);
}

BlobValue::BlobValue(const Unit& unit, const float* values, size_t count, const ElementURI& uri)
    : BlobValue(uri) {
  setFrom(unit, values, count);
}

BlobValue::BlobValue(const Unit& unit, const double* values, size_t count, const ElementURI& uri)
    : BlobValue(uri) {
  setFrom(unit, values, count);
}

// For copy(): the bytes are already encoded as `blobType`, so they are taken over without
// conversion. `unit` is dereferenced and must not be null.
BlobValue::BlobValue(const Unit* unit, BlobType blobType, const Str& bytes)
    : StrValue(nullptr, 0, *unit), blobType_(blobType) {
  setString(bytes);
}

DataValue* BlobValue::copy() const { return new BlobValue(&getUnit(), blobType_, value_); }

Str BlobValue::toString(const Unit& unit) const {
  Str text(value_.length());
  text += " bytes of ";
  text += unit.getName();
  return text;
}

Str BlobValue::toString() const { return toString(getUnit()); }

size_t BlobValue::getElementCount() const {
  const size_t size = ElementSize(blobType_);
  // Integer division leaves out a trailing partial element: 10 bytes of a 4-byte type count as 2
  // elements. The zero test prevents a division by zero for NOT_BLOB.
  return size == 0 ? 0 : value_.length() / size;
}

bool BlobValue::get(size_t index, const Unit& unit, double& out) const {
  if (index >= getElementCount()) {
    out = std::numeric_limits<double>::quiet_NaN();
    return false;
  }
  double x = LoadElement(value_.data() + index * ElementSize(blobType_), blobType_);
  const Unit& own = getUnit();
  // Conversion goes through the base unit in up to two steps, own unit to base, then base to
  // `unit`; a step is skipped when its unit already is the base.
  if (&unit != &own) {
    if (&own.getBaseUnit() != &own) x = own.getSI(x);
    if (unit != unit.getBaseUnit()) x = unit.getScaled(x);
  }
  out = x;
  return true;
}

bool BlobValue::set(size_t index, const Unit& unit, double x) {
  // Storing never extends the blob, so setFrom has to resize before it sets elements.
  if (index >= getElementCount()) return false;
  const Unit& own = getUnit();
  // Between equal units the round trip through the base unit could only lose exactness (and an
  // integer element a whole unit to truncation), so the number is stored as given.
  if (unit != own) {
    if (unit != unit.getBaseUnit()) x = unit.getSI(x);
    if (&own.getBaseUnit() != &own) x = own.getScaled(x);
  }
  StoreElement(value_.data() + index * ElementSize(blobType_), blobType_, x);
  return true;
}

void BlobValue::setFromRaw(const void* raw, size_t count) {
  const size_t size = ElementSize(blobType_);
  // A count whose byte length would exceed Str::NO_POS becomes 0 and empties the blob, where
  // resize reports false instead.
  if (size != 0 && count > Str::NO_POS / size) count = 0;
  setBytes(static_cast<const char*>(raw), count * size);
}

bool BlobValue::resize(size_t count) {
  const size_t size = ElementSize(blobType_);
  if (size == 0 || count > Str::NO_POS / size) return false;
  // At an unchanged length the old bytes stay, since setFrom overwrites each element next.
  if (value_.length() != count * size) setBytes(nullptr, count * size);
  return true;
}
