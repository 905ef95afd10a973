// HDF5Attribute: one attribute of a group or dataset of the HDF5 object layer. It is created on
// its object at once and its value written by writeHeader, so that a tree can be declared first
// and its attributes written in one pass. Three kinds: a text, stored as a fixed-length C string
// of exactly the text's length (the form Matlab writes); an integer, stored in one byte (Matlab's
// "MATLAB_int_decode"); a list of names, one variable-length sequence of characters per name
// (Matlab's "MATLAB_fields").
#pragma once

#include <vector>

#include "layers/HDF5Item.h"
#include "utils/FlexArray.h"
#include "utils/Str.h"

class HDF5Attribute : public HDF5Item {
public:
  // A text attribute `name` on the object `ownerId`; the text is copied.
  HDF5Attribute(hid_t ownerId, const char* name, const Str& text);
  // An integer attribute, held in place and stored in one byte.
  HDF5Attribute(hid_t ownerId, const char* name, int value);
  // A list of the texts of `names`, copied.
  HDF5Attribute(hid_t ownerId, const char* name, FlexArray<Str*>& names);

  // Writes the value; true on success.
  bool writeHeader() override;
  // Closes the attribute, its type and its dataspace.
  bool finalize() override;

private:
  enum Kind { TEXT, INTEGER, NAMES };

  // Creates the attribute over the type and space already made.
  void create(hid_t ownerId, const char* name);

  Kind kind_;                     // which of the value members below holds the value
  Str text_;                      // TEXT: the characters
  int value_;                     // INTEGER: the number
  std::vector<Str> names_;        // NAMES: the names the sequences point into
  std::vector<hvl_t> sequences_;  // NAMES: one variable-length sequence per name
};
