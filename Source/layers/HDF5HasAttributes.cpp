/*
 * Keeps an object's attributes from creation to closing, and answers questions about the file by
 * asking up the parent chain until the overrides in HDF5File reply.
 */
#include "layers/HDF5HasAttributes.h"

#include "layers/HDF5Group.h"

HDF5HasAttributes::HDF5HasAttributes(HDF5Group* parent)
    : parent_(parent), attributes_(true, 32, 16384), writtenAttributes_(0) {}

bool HDF5HasAttributes::writeHeader() {
  bool written = true;
  // The index outlives the call: with three attributes written and two added since, the next call
  // handles only indices 3 and 4. A failed write is counted too and is not tried again.
  for (; writtenAttributes_ < attributes_.size(); ++writtenAttributes_) {
    if (!attributes_[writtenAttributes_]->writeHeader()) written = false;
  }
  return written;
}

bool HDF5HasAttributes::finalize() {
  bool closed = true;
  // A failure does not end the loop, so the remaining attributes still get closed.
  for (unsigned i = 0; i < attributes_.size(); ++i) {
    if (!attributes_[i]->finalize()) closed = false;
  }
  return closed;
}

bool HDF5HasAttributes::isMatlab() const { return parent_ != nullptr && parent_->isMatlab(); }

HDF5File* HDF5HasAttributes::getRoot() { return parent_ != nullptr ? parent_->getRoot() : nullptr; }

void HDF5HasAttributes::addAttribute(const char* name, const Str& text) {
  addAttribute(new HDF5Attribute(id_, name, text));
}

void HDF5HasAttributes::addAttribute(const char* name, int value) {
  addAttribute(new HDF5Attribute(id_, name, value));
}

void HDF5HasAttributes::addAttribute(HDF5Attribute* attribute) {
  const unsigned before = attributes_.size();
  attributes_.push(attribute);
  // A full list (16384 attributes) takes nothing more.
  if (attributes_.size() == before) {
    attribute->finalize();
    delete attribute;
  }
}
