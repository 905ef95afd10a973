// SimpleDataElement: the data element the converter creates for every identifier it meets; it
// stores a copy of the identifier, one value and its accuracy.
#pragma once

#include "data/DataElement.h"
#include "data/ElementURI.h"

class SimpleDataElement : public DataElement {
public:
  // Copies the identifier and takes ownership of `value` (which may be null).
  SimpleDataElement(const ElementURI& uri, DataValue* value, float accuracy = NO_ACCURACY);
  // Releases the value.
  ~SimpleDataElement() override;

  const ElementURI& getUri() const override { return name_; }
  DataValue* getDataValue() const override { return value_; }
  float getAccuracy() const override { return accuracy_; }
  void setAccuracy(float accuracy) { accuracy_ = accuracy; }

private:
  ElementURI name_;
  DataValue* value_;  // owned, may be null
  float accuracy_;
};
