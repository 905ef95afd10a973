// DataElement: a slate element, the holder of one shared variable's latest value under its
// identifier. The slate keeps one per identifier met in a log (Slate::NewDataElement); the data
// record decoder stores every decoded value in it so that records that carry no value can repeat
// the last one. On the vehicle elements also carry their accessors and update policy; this is the
// part of the interface the converter uses.
#pragma once

class DataValue;
class ElementURI;

class DataElement {
public:
  // The accuracy of an element whose accuracy is unknown.
  static constexpr float NO_ACCURACY = 3.25e30f;

  virtual ~DataElement() = default;
  DataElement(const DataElement&) = delete;
  DataElement& operator=(const DataElement&) = delete;

  // The element's identifier.
  virtual const ElementURI& getUri() const = 0;
  // The held value, owned by the element; null when the element holds none.
  virtual DataValue* getDataValue() const = 0;
  virtual float getAccuracy() const = 0;

protected:
  DataElement() = default;
};
