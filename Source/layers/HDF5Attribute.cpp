/*
 * Makes an HDF5 type and dataspace for the kind of value, creates the attribute with them and
 * keeps the three handles open beside a copy of the value. `writeHeader` later passes that copy to
 * the library under the same type, and `finalize` closes the handles, so it must come last.
 */
#include "layers/HDF5Attribute.h"

HDF5Attribute::HDF5Attribute(hid_t ownerId, const char* name, const Str& text)
    : kind_(TEXT), text_(text), value_(0) {
  typeId_ = H5Tcopy(H5T_C_S1);
  // A string type cannot be empty: an empty text is one terminating zero.
  H5Tset_size(typeId_, text_.length() > 0 ? text_.length() : 1);
  spaceId_ = H5Screate(H5S_SCALAR);
  create(ownerId, name);
}

HDF5Attribute::HDF5Attribute(hid_t ownerId, const char* name, int value)
    : kind_(INTEGER), value_(value) {
  typeId_ = H5Tcopy(H5T_NATIVE_INT);
  // Shrinks the copied int type to one byte, so `writeHeader` must pass a one-byte buffer.
  H5Tset_size(typeId_, 1);
  spaceId_ = H5Screate(H5S_SCALAR);
  create(ownerId, name);
}

HDF5Attribute::HDF5Attribute(hid_t ownerId, const char* name, FlexArray<Str*>& names)
    : kind_(NAMES), value_(0) {
  names_.reserve(names.size());
  for (unsigned i = 0; i < names.size(); ++i) names_.push_back(*names[i]);
  // A second loop, because the sequences point to the characters of `names_`, which must not
  // change afterwards.
  for (Str& text : names_) sequences_.push_back(hvl_t{text.length(), text.data()});
  typeId_ = H5Tvlen_create(H5T_NATIVE_CHAR);
  const hsize_t count = sequences_.size();
  spaceId_ = H5Screate_simple(1, &count, nullptr);
  create(ownerId, name);
}

void HDF5Attribute::create(hid_t ownerId, const char* name) {
  id_ = H5Acreate2(ownerId, name, typeId_, spaceId_, H5P_DEFAULT, H5P_DEFAULT);
}

bool HDF5Attribute::writeHeader() {
  switch (kind_) {
    case TEXT:
      // Str keeps a terminating zero, which the one-byte type of an empty text takes.
      return H5Awrite(id_, typeId_, text_.cStr()) >= 0;
    case INTEGER: {
      const signed char byte = static_cast<signed char>(value_);
      return H5Awrite(id_, typeId_, &byte) >= 0;
    }
    case NAMES:
      // An empty list has nothing to write.
      return sequences_.empty() || H5Awrite(id_, typeId_, sequences_.data()) >= 0;
  }
  return false;
}

// Only closing the attribute decides the result; the ids become -1 so that no closed handle is
// kept.
bool HDF5Attribute::finalize() {
  const bool closed = H5Aclose(id_) >= 0;
  H5Tclose(typeId_);
  H5Sclose(spaceId_);
  id_ = typeId_ = spaceId_ = -1;
  return closed;
}
