// HDF5File: one HDF5 file of the HDF5 object layer, which is also the tree's root group ("/",
// without metadata). Creating it replaces any file at the path. In Matlab mode every object
// carries its Matlab attributes, text rows refer to character datasets in the root group
// "#refs#", and the HDF5 data is written to the path followed by ".tmp"; finalize then makes the
// file at the path itself, the 512-byte Matlab header followed by the HDF5 data, and removes the
// temporary file. When that file cannot be made, the temporary file is kept: it holds the data.
#pragma once

#include "layers/HDF5Group.h"
#include "utils/Str.h"

class Unit;

class HDF5File : public HDF5Group {
public:
  // Creates the file at `path` (in Matlab mode at `path` + ".tmp"), removing what was there.
  HDF5File(const Str& path, bool matlab);

  bool isMatlab() const override { return matlab_; }
  HDF5File* getRoot() override { return this; }
  // Finalizes the tree, flushes and closes the file and, in Matlab mode, makes the final file.
  // False when the file was never created, when closing failed, or when the Matlab file could
  // not be made (the temporary file then stays).
  bool finalize() override;

  // The file was created.
  bool isCreated() const { return created_; }
  // The system's error number of a failed creation (EIO when it gave none); 0 after success.
  int getCreateError() const { return createError_; }
  // The path given, and the path the HDF5 data is written to (the same outside Matlab mode).
  const Str& getFilename() const { return filename_; }
  const Str& getTempFilename() const { return tempFilename_; }
  // The Matlab file could not be made from the temporary file, which has been kept.
  bool keptTemporaryFile() const { return keptTemporary_; }

  // Stores `text` in `unit` as a new character dataset of "#refs#" and sets `reference` to it;
  // false when it could not be stored.
  bool referenceText(const Str& text, const Unit& unit, hobj_ref_t& reference);

  // Whether the HDF5 library in use offers the 1.8 interface the layer is written against.
  static bool LibraryHasInterface();

private:
  void create();
  // The final Matlab file from the temporary file; false, after printing why, when it could not
  // be made.
  bool produceMatlabFile();

  bool matlab_;         // Matlab mode
  Str filename_;        // the path given
  Str tempFilename_;    // the path written: filename_ + ".tmp" in Matlab mode, else filename_
  bool created_;        // the library created the file
  int createError_;     // why it could not
  bool keptTemporary_;  // the Matlab file could not be made; the temporary file stays
  HDF5Group* refs_;     // the group "#refs#" once made; owned by the tree
};
