// DirectoryLogWriter: writes only the slate directory, the companion ".dir" file that lets later
// conversions know every code before they read a log. Its header is the version record followed
// by the directory the slate already knows; after it, the directory entries the dispatch engine
// passes on are written as they come. The result is a binary log of directory records only, one
// text line each.
//
// Initialized_ and Restarted_ are shared by all directory writers of the run: the first header
// gives every unnumbered directory object a code; a writer made with forceInitialized copies the
// whole known directory into its file.
#pragma once

#include "format/BinaryLogWriter.h"

class DirectoryLogWriter : public BinaryLogWriter {
public:
  // With `forceInitialized` the writer (and the shared state) counts as initialised at once, so
  // that its header copies the known directory.
  explicit DirectoryLogWriter(bool forceInitialized);

  // The version record, then the directory (see the class comment); the bytes of the version
  // record.
  unsigned writeHeader() override;

  // Makes the next header number the directory afresh.
  static void Uninitialize();

  // Shared by all directory writers; both false at program start.
  static bool Initialized_;
  static bool Restarted_;

private:
  bool initialized_;
};
