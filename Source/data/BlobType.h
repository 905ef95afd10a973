// The element encodings of blob values: a blob is one byte string read as an array of elements of
// one of these types (width, signedness, byte order). Element identifiers carry the type of their
// array values, directory records transmit it as a number, and BlobValue decodes elements by it.
// The numbers are those of the log format.
#pragma once

enum BlobType : unsigned char {
  NOT_BLOB = 0,  // a scalar element; no array elements
  BLOB_INT8 = 1,
  BLOB_INT16LE = 2,
  BLOB_INT16BE = 3,
  BLOB_INT32LE = 4,
  BLOB_INT32BE = 5,
  BLOB_INT64LE = 6,
  BLOB_INT64BE = 7,
  BLOB_UINT8 = 8,
  BLOB_UINT16LE = 9,
  BLOB_UINT16BE = 10,
  BLOB_UINT32LE = 11,
  BLOB_UINT32BE = 12,
  BLOB_UINT64LE = 13,
  BLOB_UINT64BE = 14,
  BLOB_FLOAT32LE = 15,
  BLOB_FLOAT32BE = 16,
  BLOB_FLOAT64LE = 17,
  BLOB_FLOAT64BE = 18,
  BLOB_TYPE_COUNT = 19  // the number of types above; not a type
};
