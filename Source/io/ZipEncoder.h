// ZipEncoder: a FileEncoder that packs one file into a zip archive holding a single deflated entry
// named exactly as the input path. The copy goes through a fixed 16384-byte buffer at
// compression level 1, so files of any size are packed without being read whole into memory.
// Every failure is printed on standard output and leaves no archive on disk.
#pragma once

#include <cstddef>

#include "io/FileEncoder.h"
#include "utils/Str.h"

class ZipEncoder : public FileEncoder {
public:
  // `defaultExtension` (not copied; must outlive the encoder) ends derived archive names; ".zip"
  // when null.
  explicit ZipEncoder(const char* defaultExtension);

  // Archive name: `outFilename`, or the input name up to its last "." followed by the default
  // extension. An archive that would be the input file itself is refused ("error opening ...").
  bool encode(const char* inFilename, const char* outFilename = nullptr,
              const char* renameFilename = nullptr) override;

  // The archive name derived from `inFilename`.
  Str archiveName(const char* inFilename) const;

private:
  static constexpr size_t WRITE_BUFFER_SIZE = 16384;

  const char* defaultExtension_;            // not owned; null means ".zip"
  char writeBuffer_[WRITE_BUFFER_SIZE];     // the copy buffer
};
