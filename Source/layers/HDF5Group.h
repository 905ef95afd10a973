// HDF5Group: a group of the HDF5 object layer, holding subgroups and datasets by exact name
// (sorted maps; a name is created once and found afterwards). A group made "with metadata" is a
// Matlab struct: it lists the names of its children in creation order, which its writeHeader
// stores as the "MATLAB_fields" attribute, and in Matlab mode it carries "MATLAB_class" =
// "struct". writeHeader and finalize walk the whole subtree, subgroups before datasets, each in
// name order. HDF5File is the root group.
#pragma once

#include <cstddef>

#include "data/BlobType.h"
#include "layers/HDF5HasAttributes.h"
#include "units/BinaryDataType.h"
#include "utils/FastMap.h"
#include "utils/FlexArray.h"
#include "utils/Str.h"

class HDF5Dataset;
class Unit;

class HDF5Group : public HDF5HasAttributes {
public:
  // Creates the subgroup `name` of `parent` in the library and enters it in the parent's fields
  // when the parent lists them.
  HDF5Group(HDF5Group* parent, const Str& name, bool useMetadata);
  // Releases the subtree (closing nothing).
  ~HDF5Group() override;

  // The subgroup `name`, created when there is none; null when the group cannot take another.
  HDF5Group* addGroup(const Str& name, bool useMetadata);
  HDF5Group* findGroup(const Str& name);
  HDF5Dataset* findDataset(const Str& name);
  // The dataset `name`, created as an extendible dataset when there is none (see HDF5Dataset);
  // null when the group cannot take another.
  HDF5Dataset* addDataset(const Str& name, BinaryDataType binaryType, const Unit& unit,
                          bool compress, BlobType blobType, int rank, unsigned short m = 0,
                          unsigned short n = 0, unsigned short o = 0);
  // The dataset `name`, created and filled with `length` characters of `text` when there is none.
  HDF5Dataset* addScalarDataset(const Str& name, const char* text, size_t length, const Unit& unit);
  // Creates the text dataset `name` as addScalarDataset does, writes its attributes, sets
  // `reference` to it and closes it at once, keeping nothing but the count: for the many texts
  // that rows refer to. False when it could not be created.
  bool writeScalarDataset(const Str& name, const char* text, size_t length, const Unit& unit,
                          hobj_ref_t& reference);
  // The datasets made in this group, those closed by writeScalarDataset included.
  size_t getDatasetCount() const { return datasetMap_.size() + closedDatasets_; }

  // Adds "MATLAB_fields" to a group with metadata (once), writes the pending attributes, then
  // those of every subgroup and dataset below; true when every write succeeded.
  bool writeHeader() override;
  // Finalizes every subgroup, then every dataset, then closes the group; true when all closed.
  bool finalize() override;

protected:
  // The root: no parent, no metadata; the file sets the id.
  HDF5Group();
  // Finalizes the children only.
  bool finalizeChildren();

private:
  // A child `name` was made: listed among the fields when the group lists them.
  void noteChild(const Str& name);
  // Takes `dataset` under `name`; null (with the dataset closed and released) when the map is
  // full.
  HDF5Dataset* keepDataset(const Str& name, HDF5Dataset* dataset);

  FastMap<Str, HDF5Group*> groupMap_;      // subgroups by name, owned
  FastMap<Str, HDF5Dataset*> datasetMap_;  // datasets by name, owned
  FlexArray<Str*> fields_;                 // names of the children in creation order, owned
  bool useMetadata_;                       // a Matlab struct: lists its fields
  bool wroteFields_;                       // "MATLAB_fields" has been added
  size_t closedDatasets_;                  // datasets written and closed by writeScalarDataset
};
