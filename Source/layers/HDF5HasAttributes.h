// HDF5HasAttributes: a group or dataset of the HDF5 object layer, which sits in a parent group
// (none for the file's root) and carries attributes. Attributes are created on the object when
// they are added and written by the next writeHeader; an object knows from its parent whether the
// file is written in Matlab mode and which file is its root.
#pragma once

#include "layers/HDF5Attribute.h"
#include "layers/HDF5Item.h"
#include "utils/FlexArray.h"

class HDF5File;
class HDF5Group;
class Str;

class HDF5HasAttributes : public HDF5Item {
public:
  // An object in `parent` (null for the root).
  explicit HDF5HasAttributes(HDF5Group* parent);

  // Writes the attributes added since the last call; true when every write succeeded.
  bool writeHeader() override;
  // Closes the attributes.
  bool finalize() override;

  virtual HDF5Group* getParent() const { return parent_; }
  // Those of the parent; false and null without one.
  virtual bool isMatlab() const;
  virtual HDF5File* getRoot();

  // A text or integer attribute on this object, created now and written by writeHeader.
  void addAttribute(const char* name, const Str& text);
  void addAttribute(const char* name, int value);

protected:
  // Takes `attribute`, owned from now on.
  void addAttribute(HDF5Attribute* attribute);

  HDF5Group* parent_;                     // not owned; null for the root
  FlexArray<HDF5Attribute*> attributes_;  // owned, in the order added
  unsigned writtenAttributes_;            // how many of them writeHeader has written
};
