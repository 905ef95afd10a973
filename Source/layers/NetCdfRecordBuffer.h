// NetCdfRecordBuffer: the records of one NetCDF variable that are waiting to be handed to the
// library, so that a long log costs one block put per few thousand records instead of one library
// call per value. It holds consecutive whole records (every value along the variable's other
// dimensions) and writes them with one nc_put_vara call, whose per-value conversion is the same
// as that of the single-value calls, so the file's content does not change.
//
// Only values the library stores without a range failure may wait here (Buffers); a writer sends
// any other value through the single-value calls after flushing, so that a failure still surfaces
// at the record that causes it.
#pragma once

#include <cstddef>

#include "layers/NetCdf.h"

class NetCdfRecordBuffer {
public:
  // Up to `capacity` records of variable `varId` of the file or group `ncId`; `rowShape` gives the
  // sizes of the variable's `nDims` - 1 dimensions after the record dimension (copied).
  // Without `selfFlushing` a full buffer waits for flush() (the writer hands a classic file's
  // records over for all variables at once).
  NetCdfRecordBuffer(int ncId, int varId, NetCdf::NetCdfType type, int nDims,
                     const size_t* rowShape, size_t capacity, bool selfFlushing);
  ~NetCdfRecordBuffer();
  NetCdfRecordBuffer(const NetCdfRecordBuffer&) = delete;
  NetCdfRecordBuffer& operator=(const NetCdfRecordBuffer&) = delete;

  // Whether the library stores the number `x` into a variable of `type` through a block put with
  // no range failure, so that it may wait here. Text and string variables take no numbers.
  static bool Buffers(NetCdf::NetCdfType type, double x);

  // Values per record: the product of the row shape.
  size_t rowSize() const { return rowSize_; }
  // Whether the record's other dimensions are `extraDims` of the sizes in `shape`.
  bool hasRowShape(int extraDims, const size_t* shape) const;
  NetCdf::NetCdfType type() const { return type_; }
  bool isEmpty() const { return count_ == 0; }
  bool isFull() const { return count_ >= capacity_; }
  // The index of the first waiting record and the number waiting.
  size_t firstRecord() const { return first_; }
  size_t recordCount() const { return count_; }
  // Whether record `record` may be added: it is the one after the waiting records, or nothing
  // waits.
  bool follows(size_t record) const { return count_ == 0 || record == first_ + count_; }

  // The slots of record `record` (which must follow), to fill with rowSize() numbers, or with
  // rowSize() characters for a text variable; they are kept only by a commit.
  double* numbersOf(size_t record);
  char* charsOf(size_t record);
  // Keeps the record just filled; when the buffer is full and flushes itself, it is flushed. The
  // library's status.
  int commit();
  // Adds record `record` of a string variable (rowSize() must be 1): a copy of the text, up to
  // its first zero byte, as the library's string calls take it. The library's status.
  int addString(size_t record, const Str& text);

  // Hands the waiting records to the library; the library's status (0 when nothing waits). The
  // records are dropped whatever the status, so a failure is reported once.
  int flush();

private:
  int ncId_;
  int varId_;
  NetCdf::NetCdfType type_;
  int nDims_;
  size_t* start_;     // nDims_ positions of the block put; the first is the first record's
  size_t* count_s_;   // nDims_ extents of the block put; the first is the record count
  size_t rowSize_;    // values per record
  size_t capacity_;   // records held at most
  bool selfFlushing_;  // a full buffer flushes itself
  size_t first_;      // index of the first waiting record
  size_t count_;      // records waiting
  double* numbers_;   // capacity_ * rowSize_ numbers, for numeric variables
  char* chars_;       // capacity_ * rowSize_ characters, for text variables
  Str* strings_;      // capacity_ texts, for string variables
  const char** stringPointers_;  // the texts as the library takes them
};
