/*
 * Gathers rows in one byte vector that addRow() grows and hands out, until write() sends them in a
 * single H5Dwrite.
 */
#include "layers/HDF5RowBlock.h"

namespace {

constexpr int MAX_DIMS = 4;

}  // namespace

HDF5RowBlock::HDF5RowBlock(size_t rowBytes, size_t capacity)
    : rowBytes_(rowBytes), capacity_(capacity > 0 ? capacity : 1), pending_(0) {}

// The pointer holds only until the next addRow(), whose resize may move the bytes. After a write
// the slots still hold old rows, so the caller must fill the whole row.
unsigned char* HDF5RowBlock::addRow() {
  const size_t offset = pending_ * rowBytes_;
  if (bytes_.size() < offset + rowBytes_) {
    // Grows by doubling up to one block, so that a dataset of a few rows stays small.
    size_t size = bytes_.empty() ? rowBytes_ : bytes_.size() * 2;
    if (size > capacity_ * rowBytes_) size = capacity_ * rowBytes_;
    if (size < offset + rowBytes_) size = offset + rowBytes_;
    bytes_.resize(size);
  }
  ++pending_;
  return bytes_.data() + offset;
}

bool HDF5RowBlock::write(hid_t dataset, hid_t memType, int dimCount, const hsize_t* shape,
                         hsize_t firstRow, hid_t& spaceId) {
  if (pending_ == 0) return true;
  // With firstRow 100, 20 pending rows and 3 columns, size is {120, 3}, start {100, 0} and count
  // {20, 3}.
  hsize_t size[MAX_DIMS] = {firstRow + pending_, 1, 1, 1};
  hsize_t start[MAX_DIMS] = {firstRow, 0, 0, 0};
  hsize_t count[MAX_DIMS] = {pending_, 1, 1, 1};
  for (int d = 1; d < dimCount && d < MAX_DIMS; ++d) size[d] = count[d] = shape[d];
  pending_ = 0;
  H5Dset_extent(dataset, size);
  if (spaceId >= 0) H5Sclose(spaceId);
  spaceId = H5Dget_space(dataset);
  H5Sselect_hyperslab(spaceId, H5S_SELECT_SET, start, nullptr, count, nullptr);
  const hid_t memSpace = H5Screate_simple(dimCount, count, nullptr);
  const herr_t status = H5Dwrite(dataset, memType, memSpace, spaceId, H5P_DEFAULT, bytes_.data());
  H5Sclose(memSpace);
  return status >= 0;
}
