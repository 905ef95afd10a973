// HDF5Item: the common part of every object of the HDF5 object layer (file, group, dataset,
// attribute): the library ids of the object, of its datatype and of its dataspace. Objects are
// created in the library by their constructors; writeHeader writes what an object holds pending
// (its attribute values) and finalize closes it in the library. The layer serves the HDF5 writer,
// which builds one tree of groups and datasets per output file.
#pragma once

#include <hdf5.h>

class HDF5Item {
public:
  HDF5Item() = default;
  // Releases the object without closing anything in the library (finalize closes).
  virtual ~HDF5Item() = default;
  HDF5Item(const HDF5Item&) = delete;
  HDF5Item& operator=(const HDF5Item&) = delete;

  // Writes the object's pending values; true when every write succeeded.
  virtual bool writeHeader() { return true; }
  // Closes the object in the library; true when it closed.
  virtual bool finalize() { return true; }

  // The object's library id; negative when it could not be created.
  hid_t getId() const { return id_; }

protected:
  hid_t id_ = -1;       // the object
  hid_t typeId_ = -1;   // its datatype, when it owns one
  hid_t spaceId_ = -1;  // its dataspace, when it owns one
};
