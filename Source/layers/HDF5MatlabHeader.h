// HDF5MatlabHeader: the 512-byte header in front of the HDF5 data of a Matlab 7.3 file, and the
// making of such a file from an HDF5 file written without one: the header, then every byte of the
// HDF5 file, whose data thus starts at offset 512 (where readers look for a user block's end).
#pragma once

#include <cstddef>
#include <ctime>

class HDF5MatlabHeader {
public:
  static constexpr size_t SIZE = 512;
  // Bytes copied at a time from the HDF5 file.
  static constexpr size_t COPY_BLOCK = 4096;

  enum Result {
    WRITTEN,       // the file holds the header and all the HDF5 data
    OPEN_FAILED,   // the HDF5 file could not be read or the file could not be created
    WRITE_FAILED,  // reading or writing failed on the way; a partial regular file is removed
  };

  // The header of a file made at `now`: the description text with the UTC time, the schema text
  // padded with blanks, a zero subsystem offset, version 0x0200 and the endian indicator "IM";
  // all other bytes zero.
  static void Build(std::time_t now, unsigned char (&header)[SIZE]);
  // Writes `target` as the header of `now` followed by the bytes of `source`. On failure the
  // system's error number is left in `errorNumber`.
  static Result Write(const char* target, const char* source, std::time_t now, int& errorNumber);
};
