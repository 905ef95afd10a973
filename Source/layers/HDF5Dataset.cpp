#include "layers/HDF5Dataset.h"

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "data/StrValue.h"
#include "layers/HDF5File.h"
#include "layers/HDF5Group.h"
#include "layers/HDF5Print.h"
#include "units/Unit.h"
#include "units/Units.h"

namespace {

// Bytes a block of rows aims at: a few chunks of a dataset of scalars at a time.
constexpr size_t BLOCK_BYTES = 65536;

const char REFERENCE_DIGITS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t REFERENCE_BASE = sizeof(REFERENCE_DIGITS) - 1;

// One to four dimensions: a column of scalars, or rows of arrays of up to three dimensions.
int ClampedRank(int rank) {
  if (rank < 1) return 1;
  return rank > HDF5Dataset::MAX_DIMS ? HDF5Dataset::MAX_DIMS : rank;
}

// Rows per chunk shrink with each extra dimension so that a chunk holds about as many elements
// as a chunk of scalars; never below one row.
hsize_t ShrinkRows(hsize_t rows, hsize_t size) {
  const hsize_t quotient = rows / size;
  return quotient > 1 ? quotient : 1;
}

// `count` copies of a NaN of the IEEE float type `type` (its size and byte order), or zeros for
// every other type.
std::vector<unsigned char> FillBytes(hid_t type, size_t count) {
  const size_t size = H5Tget_size(type);
  std::vector<unsigned char> bytes(size * count, 0);
  if (H5Tget_class(type) != H5T_FLOAT || (size != 4 && size != 8)) return bytes;
  // The quiet NaN with the sign bit set: C0 FF or F8 FF in the two most significant bytes.
  unsigned char nan[8] = {0};
  nan[size - 1] = 0xFF;
  nan[size - 2] = size == 4 ? 0xC0 : 0xF8;
  if (H5Tget_order(type) == H5T_ORDER_BE) {
    for (size_t i = 0; i < size / 2; ++i) std::swap(nan[i], nan[size - 1 - i]);
  }
  for (size_t i = 0; i < count; ++i) std::memcpy(&bytes[i * size], nan, size);
  return bytes;
}

}  // namespace

HDF5Dataset::HDF5Dataset(HDF5Group* group, const Str& name, BinaryDataType binaryType,
                         const Unit& unit, bool compress, BlobType blobType, int rank,
                         unsigned short m, unsigned short n, unsigned short o)
    : HDF5HasAttributes(group),
      dataValue_(unit.dataValue(binaryType)),
      binaryType_(binaryType),
      blobType_(blobType),
      rank_(ClampedRank(rank)),
      m_(m),
      n_(n),
      o_(o),
      propsId_(-1),
      numRecs_(0),
      writtenRecs_(0),
      matlabClass_("double"),
      isArray_(false),
      dimCount_(2),
      dims_{0, 1, 1, 1},
      elementCount_(1),
      elementSize_(0),
      block_(nullptr) {
  chooseType(binaryType);
  const bool zeroSize = chooseShape();
  create(group, name, compress);
  if (zeroSize) reportZeroSize();
  if (isMatlab()) addAttribute("MATLAB_class", Str(matlabClass_));
}

HDF5Dataset::HDF5Dataset(HDF5Group* group, const Str& name, const char* text, size_t length,
                         const Unit& unit)
    : HDF5HasAttributes(group),
      dataValue_(nullptr),
      binaryType_(STRVALUE),
      blobType_(NOT_BLOB),
      rank_(1),
      m_(0),
      n_(0),
      o_(0),
      propsId_(-1),
      numRecs_(0),
      writtenRecs_(0),
      matlabClass_("char"),
      isArray_(false),
      dimCount_(2),
      dims_{length, 1, 1, 1},
      elementCount_(1),
      elementSize_(1),
      block_(nullptr) {
  const bool bytes = unit == Units::BYTE;
  if (bytes) matlabClass_ = "uint8";
  typeId_ = bytes ? H5T_NATIVE_UCHAR : H5T_STD_U16LE;
  spaceId_ = H5Screate_simple(dimCount_, dims_, nullptr);
  id_ = H5Dcreate2(group != nullptr ? group->getId() : -1, name.cStr(), typeId_, spaceId_,
                   H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  if (length > 0 && !writeCharacters(text, length, bytes)) {
    HDF5Print("Error: fail to write to dataset\n");
  }
  if (isMatlab()) {
    addAttribute("MATLAB_class", Str(matlabClass_));
    if (!bytes) addAttribute("MATLAB_int_decode", 2);
  }
}

bool HDF5Dataset::writeCharacters(const char* text, size_t length, bool bytes) {
  if (bytes) return H5Dwrite(id_, H5T_NATIVE_UCHAR, H5S_ALL, H5S_ALL, H5P_DEFAULT, text) >= 0;
  // Each byte is one character, widened here, unsigned so that bytes above 127 keep their value:
  // written in the file's own width, the text needs no conversion buffer of the library.
  std::vector<unsigned short> characters(length);
  for (size_t i = 0; i < length; ++i) characters[i] = static_cast<unsigned char>(text[i]);
  return H5Dwrite(id_, H5T_NATIVE_USHORT, H5S_ALL, H5S_ALL, H5P_DEFAULT, characters.data()) >= 0;
}

HDF5Dataset::~HDF5Dataset() {
  delete dataValue_;
  delete block_;
}

void HDF5Dataset::chooseType(BinaryDataType binaryType) {
  if (binaryType == STRVALUE && blobType_ != NOT_BLOB && rank_ > 1) {
    isArray_ = true;
    typeId_ = TypeIdFromBlobType(blobType_);
    matlabClass_ = MatlabClassFromBlobType(blobType_);
  } else {
    switch (binaryType) {
      case STRVALUE:
        typeId_ = H5T_STD_REF_OBJ;
        matlabClass_ = "cell";
        break;
      case UCHAR1:
        typeId_ = H5T_NATIVE_UCHAR;
        matlabClass_ = "uint8";
        break;
      case SHORT2:
        typeId_ = H5T_NATIVE_SHORT;
        matlabClass_ = "int16";
        break;
      case USHORT2:
        typeId_ = H5T_NATIVE_USHORT;
        matlabClass_ = "uint16";
        break;
      case INT4:
        typeId_ = H5T_NATIVE_INT;
        matlabClass_ = "int32";
        break;
      case FLOAT2:
      case FLOAT3:
      case FLOAT4:
      case DOUBLE4:
        typeId_ = H5T_NATIVE_FLOAT;
        matlabClass_ = "single";
        break;
      default:
        typeId_ = H5T_NATIVE_DOUBLE;
        matlabClass_ = "double";
        break;
    }
  }
  elementSize_ = H5Tget_size(typeId_);
}

bool HDF5Dataset::chooseShape() {
  dimCount_ = rank_ > 2 ? rank_ : 2;
  const unsigned short sizes[MAX_DIMS - 1] = {m_, n_, o_};
  bool zeroSize = false;
  for (int d = 1; d < rank_; ++d) {
    // An array dimension of size 0 would make chunks of no elements, which the library refuses:
    // it is stored with size 1, so that the rows keep their first element.
    zeroSize = zeroSize || sizes[d - 1] == 0;
    dims_[d] = sizes[d - 1] > 0 ? sizes[d - 1] : 1;
    elementCount_ *= dims_[d];
  }
  fill_ = FillBytes(typeId_, elementCount_);
  return zeroSize;
}

void HDF5Dataset::reportZeroSize() const {
  char path[1024] = "";
  H5Iget_name(id_, path, sizeof path);
  HDF5Print("Dataset %s has an array dimension of size 0; it is stored with size 1.\n", path);
}

void HDF5Dataset::create(HDF5Group* group, const Str& name, bool compress) {
  hsize_t maxDims[MAX_DIMS] = {H5S_UNLIMITED, dims_[1], dims_[2], dims_[3]};
  hsize_t chunk[MAX_DIMS] = {compress ? COMPRESSED_CHUNK_ROWS : 1u, dims_[1], dims_[2], dims_[3]};
  for (int d = 1; d < rank_; ++d) chunk[0] = ShrinkRows(chunk[0], dims_[d]);
  spaceId_ = H5Screate_simple(dimCount_, dims_, maxDims);
  propsId_ = H5Pcreate(H5P_DATASET_CREATE);
  if (H5Pset_chunk(propsId_, dimCount_, chunk) < 0) HDF5Print("Error: fail to set chunk\n");
  if (compress && H5Pset_deflate(propsId_, 1) < 0) {
    HDF5Print("Error: fail to set deflate filter\n");
  }
  // Rows reach the library in blocks of whole chunks, each chunk written once: a chunk cache
  // would only hold finished chunks, up to a megabyte per dataset.
  const hid_t access = H5Pcreate(H5P_DATASET_ACCESS);
  H5Pset_chunk_cache(access, H5D_CHUNK_CACHE_NSLOTS_DEFAULT, 0, H5D_CHUNK_CACHE_W0_DEFAULT);
  id_ = H5Dcreate2(group != nullptr ? group->getId() : -1, name.cStr(), typeId_, spaceId_,
                   H5P_DEFAULT, propsId_, access);
  H5Pclose(access);
  // Whole chunks per block, as many as fit the block size.
  const size_t rowBytes = elementCount_ * elementSize_;
  const size_t chunkBytes = chunk[0] * rowBytes;
  const size_t chunks = chunkBytes < BLOCK_BYTES ? BLOCK_BYTES / chunkBytes : 1;
  block_ = new HDF5RowBlock(rowBytes, chunk[0] * chunks);
}

bool HDF5Dataset::writeDataValue() {
  if (block_ == nullptr) return false;
  ++numRecs_;
  const bool stored = fillRow(block_->addRow());
  if (block_->isFull()) writeBlock();
  return stored;
}

bool HDF5Dataset::writeBlock() {
  const size_t rows = block_->getPendingRows();
  const bool written = block_->write(id_, typeId_, dimCount_, dims_, writtenRecs_, spaceId_);
  writtenRecs_ += rows;
  dims_[0] = writtenRecs_;
  if (!written) HDF5Print("Error: fail to write to dataset\n");
  return written;
}

bool HDF5Dataset::fillRow(unsigned char* row) {
  if (isArray_) return fillArrayRow(row);
  if (binaryType_ == STRVALUE) return fillTextRow(row);
  // A number in an array dataset fills its first element; the others stay NaN or zero.
  if (elementCount_ > 1) std::memcpy(row, fill_.data(), fill_.size());
  const Unit& unit = dataValue_->getUnit();
  bool stored = false;
  switch (binaryType_) {
    case UCHAR1: {
      unsigned char value = 0;
      stored = dataValue_->copyTo(unit, value);
      *row = value;
      break;
    }
    case SHORT2:
    case USHORT2:
    case INT4: {
      int value = 0;
      stored = dataValue_->copyTo(unit, value);
      // The int's own low bytes, as the dataset's 16-bit types take them.
      const short narrow = static_cast<short>(value);
      if (binaryType_ == INT4) {
        std::memcpy(row, &value, sizeof value);
      } else {
        std::memcpy(row, &narrow, sizeof narrow);
      }
      break;
    }
    case FLOAT2:
    case FLOAT3:
    case FLOAT4:
    case DOUBLE4: {
      float value = std::numeric_limits<float>::quiet_NaN();
      stored = dataValue_->copyTo(unit, value);
      std::memcpy(row, &value, sizeof value);
      break;
    }
    default: {
      double value = std::numeric_limits<double>::quiet_NaN();
      stored = dataValue_->copyTo(unit, value);
      std::memcpy(row, &value, sizeof value);
      break;
    }
  }
  return stored;
}

bool HDF5Dataset::fillArrayRow(unsigned char* row) {
  std::memcpy(row, fill_.data(), fill_.size());
  const StrValue* value = dynamic_cast<const StrValue*>(dataValue_);
  if (value == nullptr) return false;
  // A shorter array leaves the rest NaN or zero; a longer one is cut.
  const Str& bytes = value->asString();
  std::memcpy(row, bytes.data(), bytes.length() < fill_.size() ? bytes.length() : fill_.size());
  return true;
}

bool HDF5Dataset::fillTextRow(unsigned char* row) {
  hobj_ref_t reference = 0;
  const StrValue* value = dynamic_cast<const StrValue*>(dataValue_);
  HDF5File* root = getRoot();
  const bool stored = value != nullptr && root != nullptr &&
                      root->referenceText(value->asString(), value->getUnit(), reference);
  std::memcpy(row, &reference, sizeof reference);
  return stored;
}

bool HDF5Dataset::finalize() {
  if (block_ != nullptr && block_->getPendingRows() > 0) writeBlock();
  const bool closed = H5Dclose(id_) >= 0;
  if (propsId_ >= 0) H5Pclose(propsId_);
  if (spaceId_ >= 0) H5Sclose(spaceId_);
  id_ = propsId_ = spaceId_ = -1;
  return HDF5HasAttributes::finalize() && closed;
}

const char* HDF5Dataset::MatlabClassFromBlobType(BlobType blobType) {
  switch (blobType) {
    case BLOB_INT8:
      return "int8";
    case BLOB_INT16LE:
    case BLOB_INT16BE:
      return "int16";
    case BLOB_INT32LE:
    case BLOB_INT32BE:
      return "int32";
    case BLOB_INT64LE:
    case BLOB_INT64BE:
      return "int64";
    case BLOB_UINT8:
      return "uint8";
    case BLOB_UINT16LE:
    case BLOB_UINT16BE:
      return "uint16";
    case BLOB_UINT32LE:
    case BLOB_UINT32BE:
      return "uint32";
    case BLOB_UINT64LE:
    case BLOB_UINT64BE:
      return "uint64";
    case BLOB_FLOAT32LE:
    case BLOB_FLOAT32BE:
      return "single";
    case BLOB_FLOAT64LE:
    case BLOB_FLOAT64BE:
      return "double";
    default:
      return "char";
  }
}

hid_t HDF5Dataset::TypeIdFromBlobType(BlobType blobType) {
  switch (blobType) {
    case BLOB_INT8:
      return H5T_STD_I8LE;
    case BLOB_INT16LE:
      return H5T_STD_I16LE;
    case BLOB_INT16BE:
      return H5T_STD_I16BE;
    case BLOB_INT32LE:
      return H5T_STD_I32LE;
    case BLOB_INT32BE:
      return H5T_STD_I32BE;
    case BLOB_INT64LE:
      return H5T_STD_I64LE;
    case BLOB_INT64BE:
      return H5T_STD_I64BE;
    case BLOB_UINT8:
      return H5T_STD_U8LE;
    case BLOB_UINT16LE:
      return H5T_STD_U16LE;
    case BLOB_UINT16BE:
      return H5T_STD_U16BE;
    case BLOB_UINT32LE:
      return H5T_STD_U32LE;
    case BLOB_UINT32BE:
      return H5T_STD_U32BE;
    case BLOB_UINT64LE:
      return H5T_STD_U64LE;
    case BLOB_UINT64BE:
      return H5T_STD_U64BE;
    case BLOB_FLOAT32LE:
      return H5T_IEEE_F32LE;
    case BLOB_FLOAT32BE:
      return H5T_IEEE_F32BE;
    case BLOB_FLOAT64LE:
      return H5T_IEEE_F64LE;
    case BLOB_FLOAT64BE:
      return H5T_IEEE_F64BE;
    default:
      return H5T_STD_REF_OBJ;
  }
}

Str HDF5Dataset::ReferenceName(size_t k) {
  char digits[24];
  size_t count = 0;
  do {
    digits[count++] = REFERENCE_DIGITS[k % REFERENCE_BASE];
    k /= REFERENCE_BASE;
  } while (k > 0);
  return Str(digits, count);
}
