/*
 * Builds one level of the object tree in the HDF5 library and passes writing and closing down to
 * the levels below. Adding a child looks the name up first, then creates the object, enters it in
 * a map and only after that notes its name for the field list. Attribute values go out through
 * writeHeader, so it has to run before finalize closes the objects.
 */
#include "layers/HDF5Group.h"

#include "layers/HDF5Dataset.h"

HDF5Group::HDF5Group()
    : HDF5HasAttributes(nullptr),
      groupMap_(false),
      datasetMap_(false),
      fields_(true, 32, 16384),
      useMetadata_(false),
      wroteFields_(false),
      closedDatasets_(0) {}

HDF5Group::HDF5Group(HDF5Group* parent, const Str& name, bool useMetadata)
    : HDF5HasAttributes(parent),
      groupMap_(false),
      datasetMap_(false),
      fields_(true, 32, 16384),
      useMetadata_(useMetadata),
      wroteFields_(false),
      closedDatasets_(0) {
  id_ = H5Gcreate2(parent != nullptr ? parent->getId() : -1, name.cStr(), H5P_DEFAULT, H5P_DEFAULT,
                   H5P_DEFAULT);
  // addAttribute creates the attribute on id_, so the group must exist first; isMatlab already
  // works here because the base constructor has set parent_.
  if (useMetadata_ && isMatlab()) addAttribute("MATLAB_class", Str("struct"));
}

HDF5Group::~HDF5Group() = default;

HDF5Group* HDF5Group::addGroup(const Str& name, bool useMetadata) {
  // A group that is found comes back as it is, and useMetadata then has no effect.
  if (HDF5Group* group = findGroup(name)) return group;
  HDF5Group* group = new HDF5Group(this, name, useMetadata);
  if (!groupMap_.put(name, group, true)) {
    // The library object is already open and the destructor closes nothing, so finalize must come
    // before delete.
    group->finalize();
    delete group;
    return nullptr;
  }
  noteChild(name);
  return group;
}

HDF5Group* HDF5Group::findGroup(const Str& name) { return groupMap_.get(name); }

HDF5Dataset* HDF5Group::findDataset(const Str& name) { return datasetMap_.get(name); }

HDF5Dataset* HDF5Group::addDataset(const Str& name, BinaryDataType binaryType, const Unit& unit,
                                   bool compress, BlobType blobType, int rank, unsigned short m,
                                   unsigned short n, unsigned short o) {
  // An existing dataset is returned without comparing its type, unit or shape with the arguments.
  if (HDF5Dataset* dataset = findDataset(name)) return dataset;
  return keepDataset(
      name, new HDF5Dataset(this, name, binaryType, unit, compress, blobType, rank, m, n, o));
}

HDF5Dataset* HDF5Group::addScalarDataset(const Str& name, const char* text, size_t length,
                                         const Unit& unit) {
  if (HDF5Dataset* dataset = findDataset(name)) return dataset;
  return keepDataset(name, new HDF5Dataset(this, name, text, length, unit));
}

bool HDF5Group::writeScalarDataset(const Str& name, const char* text, size_t length,
                                   const Unit& unit, hobj_ref_t& reference) {
  // This dataset stays out of datasetMap_, so findDataset does not see it and finalizeChildren
  // does not close it again.
  HDF5Dataset dataset(this, name, text, length, unit);
  dataset.writeHeader();
  // The reference names the open dataset itself, the same object its path names.
  const bool referenced = H5Rcreate(&reference, dataset.getId(), ".", H5R_OBJECT, -1) >= 0;
  dataset.finalize();
  // HDF5File::referenceText derives the next name from this count, so it grows even when H5Rcreate
  // failed: with a count of 0 the name is "b", with 1 it is "c".
  ++closedDatasets_;
  noteChild(name);
  return referenced;
}

HDF5Dataset* HDF5Group::keepDataset(const Str& name, HDF5Dataset* dataset) {
  if (!datasetMap_.put(name, dataset, true)) {
    dataset->finalize();
    delete dataset;
    return nullptr;
  }
  noteChild(name);
  return dataset;
}

void HDF5Group::noteChild(const Str& name) {
  if (useMetadata_) fields_.push(new Str(name));
}

bool HDF5Group::writeHeader() {
  // The attribute is added before the base writeHeader runs, so that the same call writes it.
  if (parent_ != nullptr && useMetadata_ && !wroteFields_) {
    wroteFields_ = true;
    HDF5HasAttributes::addAttribute(new HDF5Attribute(id_, "MATLAB_fields", fields_));
  }
  bool written = HDF5HasAttributes::writeHeader();
  for (unsigned i = 0; i < groupMap_.size(); ++i) {
    if (!groupMap_.getIndexed(i)->writeHeader()) written = false;
  }
  for (unsigned i = 0; i < datasetMap_.size(); ++i) {
    if (!datasetMap_.getIndexed(i)->writeHeader()) written = false;
  }
  return written;
}

// HDF5File calls this directly, because it closes its own id with H5Fclose instead of H5Gclose.
bool HDF5Group::finalizeChildren() {
  bool closed = true;
  for (unsigned i = 0; i < groupMap_.size(); ++i) {
    if (!groupMap_.getIndexed(i)->finalize()) closed = false;
  }
  for (unsigned i = 0; i < datasetMap_.size(); ++i) {
    if (!datasetMap_.getIndexed(i)->finalize()) closed = false;
  }
  return closed;
}

bool HDF5Group::finalize() {
  const bool children = finalizeChildren();
  const bool closed = H5Gclose(id_) >= 0;
  id_ = -1;
  // The base call stands first in the chain, so the attributes are closed even when a child or the
  // group failed to close.
  return HDF5HasAttributes::finalize() && children && closed;
}
