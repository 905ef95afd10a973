// The binary encodings of slate values. Every unit names a default encoding for values measured in
// it, every directory record names the encoding of its element's values, and the value classes
// encode and decode their numbers accordingly. The numbers are those of the log format.
#pragma once

enum BinaryDataType : int {
  NO_TYPE = -1,     // unknown or not chosen; resolved to a default by whoever creates a value
  MULTIVALUE = 0,   // a byte-string value (arrays and blobs)
  STRVALUE = 0,     // a text value; the same encoding as MULTIVALUE
  UCHAR1 = 2,       // unsigned 8-bit integer
  SHORT2 = 5,       // signed 16-bit integer
  USHORT2 = 6,      // unsigned 16-bit integer
  FLOAT2 = 7,       // float cut to its 2 most significant bytes
  FLOAT3 = 11,      // float cut to its 3 most significant bytes
  INT4 = 13,        // signed 32-bit integer
  FLOAT4 = 15,      // full float
  DOUBLE8 = 31,     // full double
  DOUBLE4 = 47,     // double held in memory, narrowed to a float in the log
  DOUBLE6 = 55      // double cut to its 6 most significant bytes
};
