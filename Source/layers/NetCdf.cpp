/*
 * Sets up and frees the records of one file or group. Destroying a variable drops what its buffer
 * still holds, so a derived class must flush before this destructor runs.
 */
#include "layers/NetCdf.h"

#include <netcdf.h>

#include "data/DataValue.h"
#include "layers/NetCdfRecordBuffer.h"

NetCdf::NetCdfVar::NetCdfVar(int nDims, const int* dimIds, bool isRecord, NetCdfType type,
                             int ncId)
    : varId_(-1), nDims_(nDims), dimIds_(new int[nDims > 0 ? nDims : 1]), atts_(false),
      isRecord_(isRecord), netCdfType_(type), varIndex_(0), dataValue_(nullptr), numRecs_(0),
      ncId_(ncId), buffer_(nullptr) {
  for (int d = 0; d < nDims; ++d) dimIds_[d] = dimIds[d];
}

NetCdf::NetCdfVar::~NetCdfVar() {
  delete[] dimIds_;
  delete dataValue_;
  delete buffer_;
}

NetCdf::NetCdf()
    : status_(NC_NOERR), ncId_(-1), dimArray_(true, 4, 1024), dims_(false), gatts_(false),
      varArray_(true, 8, 8192), vars_(false) {}

NetCdf::~NetCdf() {
  // The name maps are emptied before the arrays, while the records they point to still exist.
  vars_.clear(false);
  varArray_.clear();
  dims_.clear(false);
  dimArray_.clear();
  gatts_.clear(false);
  if (ncId_ >= 0) nc_close(ncId_);
}
