// HDF5RowBlock: the rows of one extendible dataset gathered in memory and written as one block:
// one extension of the dataset, one hyperslab and one write for many rows, instead of one of each
// per row. The dataset ends up with the same shape and values as when written row by row; only
// the library calls are fewer. A block is sized as a whole number of chunks, so that every full
// block fills its chunks completely.
#pragma once

#include <hdf5.h>

#include <cstddef>
#include <vector>

class HDF5RowBlock {
public:
  // Rows of `rowBytes` bytes, at most `capacity` rows pending at a time (at least 1).
  HDF5RowBlock(size_t rowBytes, size_t capacity);

  // The bytes of a new pending row, to be filled by the caller.
  unsigned char* addRow();
  bool isFull() const { return pending_ >= capacity_; }
  size_t getPendingRows() const { return pending_; }

  // Extends `dataset` (`dimCount` dimensions; `shape` holds its dimension sizes, of which the
  // first, the row count, is not read) to `firstRow` + the pending rows and writes the pending
  // rows from `firstRow` on, in `memType`. The pending rows are dropped either way; true when the
  // write succeeded. `spaceId` is the dataset's file dataspace, refreshed here (closed and
  // replaced).
  bool write(hid_t dataset, hid_t memType, int dimCount, const hsize_t* shape, hsize_t firstRow,
             hid_t& spaceId);

private:
  size_t rowBytes_;                   // bytes per row
  size_t capacity_;                   // rows per block
  size_t pending_;                    // rows gathered and not yet written
  std::vector<unsigned char> bytes_;  // the pending rows, grown as they come
};
