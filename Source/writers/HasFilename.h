// HasFilename: mix-in of the writers that own a named output file, so that the driver can find
// the finished file by name and rename it. It is the second base of those writers.
#pragma once

class Str;

class HasFilename {
public:
  // The file's current name; empty when there is none.
  virtual const Str& getFilename() const = 0;
  virtual ~HasFilename() = default;
};
