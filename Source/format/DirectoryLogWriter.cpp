/*
 * Writes the version record first, then lets a flag shared by the writers and one of this writer
 * decide whether the slate directory is walked without an output, copied into this log or left
 * out.
 */
#include "format/DirectoryLogWriter.h"

#include "data/Slate.h"

bool DirectoryLogWriter::Initialized_ = false;
bool DirectoryLogWriter::Restarted_ = false;

DirectoryLogWriter::DirectoryLogWriter(bool forceInitialized)
    : BinaryLogWriter(true, false), initialized_(false) {
  if (forceInitialized) {
    initialized_ = true;
    Initialized_ = true;
  }
}

unsigned DirectoryLogWriter::writeHeader() {
  const unsigned bytes = BinaryLogWriter::writeHeader();
  if (!Initialized_) {
    Slate::WriteDirectory(nullptr, Restarted_);
    Initialized_ = true;
  } else if (initialized_) {
    Slate::WriteDirectory(this, Restarted_);
    Restarted_ = false;
  }
  // Set after the branches, so that a repeated header copies the directory.
  initialized_ = true;
  return bytes;
}

void DirectoryLogWriter::Uninitialize() {
  Initialized_ = false;
  Restarted_ = true;
}
