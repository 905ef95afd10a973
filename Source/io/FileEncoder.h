// FileEncoder: packs a finished output file into another form next to it (the KML writer's file
// becomes a ".kmz" zip archive). The file writer runs its encoder when it closes a file and
// reports a failed encode itself; the encoder prints its own details.
#pragma once

class FileEncoder {
public:
  virtual ~FileEncoder() = default;

  // Packs the file `inFilename` into `outFilename` (a name derived from the input when null). On
  // success, and when `renameFilename` is given, the input is renamed to it; the input itself is
  // never deleted. True on success; a failed encode leaves no output behind.
  virtual bool encode(const char* inFilename, const char* outFilename = nullptr,
                      const char* renameFilename = nullptr) = 0;
};
