/*
 * Collects consecutive records of one variable in an array chosen by its type and writes them with
 * one block put. A caller checks follows(), fills the slots from numbersOf() or charsOf() and then
 * calls commit(); addString() does both steps for a text. flush() writes from first_ on and
 * empties the buffer, and the destructor does not flush, so the owner must.
 */
#include "layers/NetCdfRecordBuffer.h"

#include <netcdf.h>

#include <cfloat>
#include <cstring>

namespace {

// Whether x lies within [low, high]; false for NaN.
bool Within(double x, double low, double high) { return x >= low && x <= high; }

// 2^63 and 2^64: the first doubles beyond the 64-bit integer ranges.
constexpr double TWO_TO_63 = 9223372036854775808.0;
constexpr double TWO_TO_64 = 18446744073709551616.0;

}  // namespace

NetCdfRecordBuffer::NetCdfRecordBuffer(int ncId, int varId, NetCdf::NetCdfType type, int nDims,
                                       const size_t* rowShape, size_t capacity,
                                       bool selfFlushing)
    : ncId_(ncId), varId_(varId), type_(type), nDims_(nDims > 0 ? nDims : 1),
      start_(new size_t[nDims_]), count_s_(new size_t[nDims_]), rowSize_(1),
      capacity_(capacity > 0 ? capacity : 1), selfFlushing_(selfFlushing), first_(0), count_(0), numbers_(nullptr),
      chars_(nullptr), strings_(nullptr), stringPointers_(nullptr) {
  // Entries from 1 on stay fixed for the buffer's life; flush() sets entry 0 of both arrays before
  // each put.
  for (int d = 1; d < nDims_; ++d) {
    start_[d] = 0;
    count_s_[d] = rowShape[d - 1];
    rowSize_ *= rowShape[d - 1];
  }
  if (type_ == NetCdf::NC_STRING_TYPE) {
    strings_ = new Str[capacity_];
    stringPointers_ = new const char*[capacity_];
  } else if (type_ == NetCdf::NC_CHAR_TYPE) {
    chars_ = new char[capacity_ * rowSize_];
  } else {
    numbers_ = new double[capacity_ * rowSize_];
  }
}

NetCdfRecordBuffer::~NetCdfRecordBuffer() {
  delete[] start_;
  delete[] count_s_;
  delete[] numbers_;
  delete[] chars_;
  delete[] strings_;
  delete[] stringPointers_;
}

bool NetCdfRecordBuffer::Buffers(NetCdf::NetCdfType type, double x) {
  switch (type) {
    case NetCdf::NC_DOUBLE_TYPE: return true;
    // NaN passes because a float can hold it; infinities and values such as 1e39 do not.
    case NetCdf::NC_FLOAT_TYPE: return x != x || Within(x, -FLT_MAX, FLT_MAX);
    case NetCdf::NC_BYTE_TYPE: return Within(x, -128.0, 127.0);
    case NetCdf::NC_SHORT_TYPE: return Within(x, -32768.0, 32767.0);
    case NetCdf::NC_INT_TYPE: return Within(x, -2147483648.0, 2147483647.0);
    case NetCdf::NC_UBYTE_TYPE: return Within(x, 0.0, 255.0);
    case NetCdf::NC_USHORT_TYPE: return Within(x, 0.0, 65535.0);
    case NetCdf::NC_UINT_TYPE: return Within(x, 0.0, 4294967295.0);
    // The upper bound is exclusive: the largest 64-bit integer has no exact double and would round
    // up to 2^63, which is already out of range.
    case NetCdf::NC_INT64_TYPE: return x >= -TWO_TO_63 && x < TWO_TO_63;
    case NetCdf::NC_UINT64_TYPE: return x >= 0.0 && x < TWO_TO_64;
    default: return false;
  }
}

bool NetCdfRecordBuffer::hasRowShape(int extraDims, const size_t* shape) const {
  if (extraDims != nDims_ - 1) return false;
  for (int d = 1; d < nDims_; ++d) {
    if (count_s_[d] != shape[d - 1]) return false;
  }
  return true;
}

double* NetCdfRecordBuffer::numbersOf(size_t record) {
  if (count_ == 0) first_ = record;
  // With 3 records waiting and 4 values per record, the slot starts at number 12. Without a commit
  // the next call returns the same slot.
  return numbers_ + count_ * rowSize_;
}

char* NetCdfRecordBuffer::charsOf(size_t record) {
  if (count_ == 0) first_ = record;
  return chars_ + count_ * rowSize_;
}

int NetCdfRecordBuffer::commit() {
  ++count_;
  return selfFlushing_ && count_ >= capacity_ ? flush() : NC_NOERR;
}

int NetCdfRecordBuffer::addString(size_t record, const Str& text) {
  if (count_ == 0) first_ = record;
  // The library takes zero-terminated texts: a text ends at its first zero byte.
  strings_[count_].set(text.cStr(), std::strlen(text.cStr()));
  return commit();
}

int NetCdfRecordBuffer::flush() {
  if (count_ == 0) return NC_NOERR;
  start_[0] = first_;
  count_s_[0] = count_;
  int status = NC_NOERR;
  if (strings_ != nullptr) {
    // The pointers are gathered only now, when no further text will be set before the put.
    for (size_t i = 0; i < count_; ++i) stringPointers_[i] = strings_[i].cStr();
    status = nc_put_vara_string(ncId_, varId_, start_, count_s_, stringPointers_);
  } else if (chars_ != nullptr) {
    status = nc_put_vara_text(ncId_, varId_, start_, count_s_, chars_);
  } else {
    status = nc_put_vara_double(ncId_, varId_, start_, count_s_, numbers_);
  }
  // Cleared after a failure too, so the next record may start anywhere.
  count_ = 0;
  return status;
}
