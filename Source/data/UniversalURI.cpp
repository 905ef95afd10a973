/*
 * Builds universals and looks them up by name. The name-only constructor enters the object in the
 * registered list and then hands it to the directory hook if one is set, while the constructor
 * with a code does neither. Lookup goes through the general ElementURI search and lets only
 * universals through.
 */
#include "data/UniversalURI.h"

UniversalURI::UniversalURI(const Str& name, const Unit& unit, BinaryDataType binaryType,
                           BlobType blobType, unsigned short dimension1,
                           unsigned short dimension2, unsigned short dimension3)
    : ElementURI(Str(), name, UNIVERSAL_ELEMENT, unit, binaryType, blobType, dimension1,
                 dimension2, dimension3) {
  // The list entry is needed even when the hook is already set, because the destructor calls the
  // forget hook only for objects it finds in the list.
  enterRegisteredList();
  // The ElementURI part is complete here, but a UniversalBlobURI is still under construction and
  // acts as a plain UniversalURI.
  if (Codify_ != nullptr) Codify_(this);
}

UniversalURI::UniversalURI(unsigned short code, const Str& name, const Unit& unit,
                           BinaryDataType binaryType, BlobType blobType,
                           unsigned short dimension1, unsigned short dimension2,
                           unsigned short dimension3)
    : ElementURI(code, Str(), name, UNIVERSAL_ELEMENT, unit, binaryType, blobType, dimension1,
                 dimension2, dimension3) {}

UniversalURI* UniversalURI::FindURI(const Str& name) {
  ElementURI* found = ElementURI::FindURI(name);
  // An element of another kind under this name counts as not found.
  if (found == nullptr || !found->isUniversal()) return nullptr;
  return dynamic_cast<UniversalURI*>(found);
}

UniversalURI* UniversalURI::FindURI(const char* name) { return FindURI(Str(name)); }

UniversalBlobURI::UniversalBlobURI(const Str& name, const Unit& unit, BlobType blobType,
                                   unsigned short dimension1, unsigned short dimension2,
                                   unsigned short dimension3)
    : UniversalURI(name, unit, MULTIVALUE, blobType, dimension1, dimension2, dimension3) {}

UniversalBlobURI::UniversalBlobURI(unsigned short code, const Str& name, const Unit& unit,
                                   BlobType blobType, unsigned short dimension1,
                                   unsigned short dimension2, unsigned short dimension3)
    : UniversalURI(code, name, unit, MULTIVALUE, blobType, dimension1, dimension2, dimension3) {}
