/*
 * Ties the value's lifetime to the element: deleted with it, null included.
 */
#include "data/SimpleDataElement.h"

#include "data/DataValue.h"

SimpleDataElement::SimpleDataElement(const ElementURI& uri, DataValue* value, float accuracy)
    : name_(uri), value_(value), accuracy_(accuracy) {}

SimpleDataElement::~SimpleDataElement() { delete value_; }
