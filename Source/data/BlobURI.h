// BlobURI: the identifier of a component's array (blob) data element: a DATA_ELEMENT with binary
// type MULTIVALUE, an element type and fixed dimensions (0 for an absent dimension).
#pragma once

#include "data/ElementURI.h"

class BlobURI : public ElementURI {
public:
  BlobURI(const Str& owner, const Str& name, const Unit& unit, BlobType blobType,
          unsigned short dimension1 = 0, unsigned short dimension2 = 0,
          unsigned short dimension3 = 0)
      : ElementURI(owner, name, DATA_ELEMENT, unit, MULTIVALUE, blobType, dimension1, dimension2,
                   dimension3) {}
};
