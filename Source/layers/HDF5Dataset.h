// HDF5Dataset: a dataset of the HDF5 object layer. Either an extendible, chunked dataset that
// grows by one row per value written (a time series: the first dimension counts rows, up to
// three further dimensions hold the elements of an array value), or a text dataset of one column
// of characters filled when it is created.
//
// A row is written from the dataset's value holder: the caller fills the holder and calls
// writeDataValue. Numbers are stored in the holder's unit and number type, arrays (blob values) as
// their raw elements, texts as object references to character datasets that the root keeps in
// "#refs#". Rows are gathered in blocks and written a block at a time (HDF5RowBlock); finalize
// writes the last block.
#pragma once

#include <cstddef>
#include <vector>

#include "data/BlobType.h"
#include "layers/HDF5HasAttributes.h"
#include "layers/HDF5RowBlock.h"
#include "units/BinaryDataType.h"
#include "utils/Str.h"

class DataValue;
class HDF5Group;
class Unit;

class HDF5Dataset : public HDF5HasAttributes {
public:
  // Dimensions of a dataset at most: rows and three extra dimensions.
  static constexpr int MAX_DIMS = 4;
  // Rows per chunk of a compressed dataset of scalars; arrays take fewer rows per chunk.
  static constexpr unsigned COMPRESSED_CHUNK_ROWS = 1024;

  // An extendible dataset `name` in `group` for values of `binaryType` in `unit`. `rank` 1 is a
  // column of scalars; rank 2 to 4 rows of arrays of m, or m x n, or m x n x o elements of
  // `blobType`. With `compress` the chunks hold about 1024 elements and are deflated.
  HDF5Dataset(HDF5Group* group, const Str& name, BinaryDataType binaryType, const Unit& unit,
              bool compress, BlobType blobType, int rank, unsigned short m, unsigned short n,
              unsigned short o);
  // A text dataset: a (length, 1) column of `length` characters of `text`, 8-bit for the byte
  // unit, else 16-bit characters each widened from one byte.
  HDF5Dataset(HDF5Group* group, const Str& name, const char* text, size_t length, const Unit& unit);
  ~HDF5Dataset() override;

  // The value holder that writeDataValue takes the next row from; null for a text dataset.
  DataValue* getDataValue() { return dataValue_; }
  // Appends one row from the holder. The row counts even when it cannot be written; false when
  // its value could not be stored.
  bool writeDataValue();
  // Writes the pending rows, closes the dataset and its property list, then its attributes.
  bool finalize() override;

  // Rows appended so far.
  size_t getRowCount() const { return numRecs_; }

  // Matlab class and HDF5 type of array elements by blob type ("char" and object references for
  // a type without elements).
  static const char* MatlabClassFromBlobType(BlobType blobType);
  static hid_t TypeIdFromBlobType(BlobType blobType);
  // The name of the k-th text in "#refs#": k in base 62, least significant digit first, with the
  // digits a-z, A-Z, 0-9 (1 is "b", 62 is "ab").
  static Str ReferenceName(size_t k);

private:
  // Type, Matlab class, shape, chunking and library object of an extendible dataset.
  void chooseType(BinaryDataType binaryType);
  // Sets the dimensions; true when an array dimension of size 0 was stored with size 1.
  bool chooseShape();
  void create(HDF5Group* group, const Str& name, bool compress);
  // Prints that the dataset stores an array dimension of size 0 with size 1.
  void reportZeroSize() const;
  // Writes the characters of a text dataset: bytes, or each byte widened to 16 bits.
  bool writeCharacters(const char* text, size_t length, bool bytes);
  // Stores the holder's value into `row`.
  bool fillRow(unsigned char* row);
  bool fillArrayRow(unsigned char* row);
  bool fillTextRow(unsigned char* row);
  // Writes the pending rows; reports a failed write.
  bool writeBlock();

  DataValue* dataValue_;  // owned: the next row's value; null for a text dataset
  BinaryDataType binaryType_;
  BlobType blobType_;  // element type of array rows
  int rank_;           // 1 for scalars, 2 to 4 for arrays
  unsigned short m_;   // sizes of the extra dimensions
  unsigned short n_;
  unsigned short o_;
  hid_t propsId_;                    // creation property list
  size_t numRecs_;                   // rows appended
  size_t writtenRecs_;               // rows handed to the library
  const char* matlabClass_;          // "MATLAB_class" in Matlab mode
  bool isArray_;                     // rows of blob elements
  int dimCount_;                     // dimensions of the dataspace
  hsize_t dims_[MAX_DIMS];           // sizes; dims_[0] is the row count of the last block written
  size_t elementCount_;              // elements per row
  size_t elementSize_;               // bytes per element in memory
  std::vector<unsigned char> fill_;  // the bytes an array row starts as (NaN or zero elements)
  HDF5RowBlock* block_;              // owned: rows not yet written; null for a text dataset
};
