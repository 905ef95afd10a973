/*
 * Turns two constant tables, one of elements and one of accessors, into coded directory records
 * and into values that match them. The constructor fills names, elements, accesses and encodings
 * in that order, and the later steps look up what the earlier ones stored or numbered. A code
 * doubles as the position in its vector, so lookups are plain indexing and table order must follow
 * the enumerations. write() sends the records as announced, while the value makers use the
 * completed encodings, which differ for the two untyped readers.
 */
#include "genmission/MissionDirectory.h"

#include "data/BlobValue.h"
#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/StrValue.h"
#include "data/UniversalURI.h"
#include "format/BinaryLogWriter.h"
#include "format/DirectoryEntry.h"
#include "units/Units.h"
#include "io/CodedStr.h"

namespace {

using Dir = MissionDirectory;

constexpr Logger::TimePrecisionType MICROS = Logger::TIME_PRECISION_MICROS;
constexpr Logger::TimePrecisionType MILLIS = Logger::TIME_PRECISION_MILLIS;
constexpr DataAccessor::AccessorType READER = DataAccessor::DATA_READER;
constexpr DataAccessor::AccessorType WRITER = DataAccessor::DATA_WRITER;

// Indexed by Component, and the index becomes the name code, so the order must match the
// enumeration.
const char* const COMPONENT_NAMES[Dir::COMPONENT_COUNT] = {
    "Slate", "Supervisor", "Navigation", "DepthSensor", "CTD", "GPS", "Survey"};

// One row of the element table. Scalars and texts have NOT_BLOB and zero dimensions; arrays have
// MULTIVALUE with the blob type and dimensions set. A one-dimensional array leaves dimension2 at
// 0.
struct ElementDef {
  const char* owner;
  const char* name;
  ElementURI::ElementType type;
  const Unit* unit;
  BinaryDataType binaryType;
  BlobType blobType;
  unsigned short dimension1;
  unsigned short dimension2;
  const UniversalURI* universal;  // the universal the element feeds, or null
};

const ElementDef& DefOf(Dir::Element element) {
  using E = ElementURI;
  using U = UniversalURI;
  // Rows are picked by position, so they must stay in the order of Element. A swapped pair still
  // compiles but gives both elements the other's name and type, and a missing row leaves a last
  // entry with a null unit, which makeElements dereferences.
  static const ElementDef DEFS[Dir::ELEMENT_COUNT] = {
      {"Navigation", "latitude", E::DATA_ELEMENT, &Units::DEGREE, DOUBLE6, NOT_BLOB, 0, 0,
       &U::LATITUDE},
      {"Navigation", "longitude", E::DATA_ELEMENT, &Units::DEGREE, DOUBLE6, NOT_BLOB, 0, 0,
       &U::LONGITUDE},
      {"Navigation", "depth", E::DATA_ELEMENT, &Units::METER, FLOAT4, NOT_BLOB, 0, 0, &U::DEPTH},
      {"Navigation", "heading", E::DATA_ELEMENT, &Units::RADIAN, FLOAT4, NOT_BLOB, 0, 0,
       &U::PLATFORM_ORIENTATION},
      {"Navigation", "pitch", E::DATA_ELEMENT, &Units::RADIAN, FLOAT3, NOT_BLOB, 0, 0,
       &U::PLATFORM_PITCH_ANGLE},
      {"Navigation", "speed", E::DATA_ELEMENT, &Units::METER_PER_SECOND, FLOAT2, NOT_BLOB, 0, 0,
       &U::PLATFORM_SPEED_WRT_SEA_WATER},
      {"Navigation", "orientationMatrix", E::DATA_ELEMENT, &Units::NONE, MULTIVALUE,
       BLOB_FLOAT64LE, 3, 3, &U::PLATFORM_ORIENTATION_MATRIX},
      {"DepthSensor", "depth", E::DATA_ELEMENT, &Units::METER, DOUBLE4, NOT_BLOB, 0, 0,
       &U::DEPTH},
      {"DepthSensor", "pressure", E::DATA_ELEMENT, &Units::DECIBAR, FLOAT3, NOT_BLOB, 0, 0,
       &U::SEA_WATER_PRESSURE},
      {"DepthSensor", "zeroOffset", E::DATA_ELEMENT, &Units::COUNT, SHORT2, NOT_BLOB, 0, 0,
       nullptr},
      {"CTD", "temperature", E::DATA_ELEMENT, &Units::CELSIUS, FLOAT3, NOT_BLOB, 0, 0,
       &U::SEA_WATER_TEMPERATURE},
      {"CTD", "conductivity", E::DATA_ELEMENT, &Units::SIEMENS_PER_METER, FLOAT3, NOT_BLOB, 0, 0,
       &U::SEA_WATER_ELECTRICAL_CONDUCTIVITY},
      {"CTD", "salinity", E::DATA_ELEMENT, &Units::PRACTICAL_SALINITY_UNIT, FLOAT4, NOT_BLOB, 0,
       0, &U::SEA_WATER_SALINITY},
      {"CTD", "sampleCount", E::DATA_ELEMENT, &Units::COUNT, INT4, NOT_BLOB, 0, 0, nullptr},
      {"CTD", "pumpCurrent", E::DATA_ELEMENT, &Units::MILLIAMPERE, FLOAT4, NOT_BLOB, 0, 0,
       nullptr},
      {"CTD", "status", E::DATA_ELEMENT, &Units::NONE, STRVALUE, NOT_BLOB, 0, 0, nullptr},
      {"CTD", "rawFrame", E::DATA_ELEMENT, &Units::COUNT, MULTIVALUE, BLOB_UINT16LE, 4, 0,
       nullptr},
      {"GPS", "latitude", E::DATA_ELEMENT, &Units::DEGREE, DOUBLE6, NOT_BLOB, 0, 0,
       &U::LATITUDE_FIX},
      {"GPS", "longitude", E::DATA_ELEMENT, &Units::DEGREE, DOUBLE6, NOT_BLOB, 0, 0,
       &U::LONGITUDE_FIX},
      {"GPS", "time", E::DATA_ELEMENT, &Units::SECOND, DOUBLE8, NOT_BLOB, 0, 0, &U::TIME_FIX},
      {"GPS", "satellites", E::DATA_ELEMENT, &Units::COUNT, UCHAR1, NOT_BLOB, 0, 0, nullptr},
      {"GPS", "location", E::DATA_ELEMENT, &Units::DEGREE, MULTIVALUE, BLOB_FLOAT64LE, 2, 0,
       &U::LOCATION_FIX},
      {"Survey", "legIndex", E::DATA_ELEMENT, &Units::COUNT, USHORT2, NOT_BLOB, 0, 0, nullptr},
      {"Survey", "state", E::DATA_ELEMENT, &Units::NONE, STRVALUE, NOT_BLOB, 0, 0, nullptr},
      {"Config/CTD", "sampleInterval", E::CONFIG_ELEMENT, &Units::SECOND, FLOAT4, NOT_BLOB, 0, 0,
       nullptr},
      {"Config/CTD", "pumpEnabled", E::CONFIG_ELEMENT, &Units::BOOL, UCHAR1, NOT_BLOB, 0, 0,
       nullptr},
      {"Config/Survey", "legLength", E::CONFIG_ELEMENT, &Units::METER, DOUBLE8, NOT_BLOB, 0, 0,
       nullptr},
      {"Config/Survey", "legSpacing", E::CONFIG_ELEMENT, &Units::METER, DOUBLE8, NOT_BLOB, 0, 0,
       nullptr},
      {"Config/Survey", "maxDepth", E::CONFIG_ELEMENT, &Units::METER, FLOAT4, NOT_BLOB, 0, 0,
       nullptr},
      {"Config/Survey", "name", E::CONFIG_ELEMENT, &Units::NONE, STRVALUE, NOT_BLOB, 0, 0,
       nullptr},
  };
  return DEFS[element];
}

// One row of the accessor table, from which makeAccesses builds the announced record. The best
// flag is not part of that record; it is handed out through isBest.
struct AccessorDef {
  Dir::Component owner;
  Dir::Element element;             // ignored when selfUniversal is set
  const UniversalURI* selfUniversal;  // an accessor of this universal itself, or null
  DataAccessor::AccessorType type;
  Logger::TimePrecisionType precision;
  bool typed;     // announced with unit, encoding and size
  bool best;      // its records are marked as the best source of the element's universal
  bool noInterp;  // its values must not be interpolated
};

const AccessorDef& DefOf(Dir::Accessor accessor) {
  using D = Dir;
  // Rows must stay in the order of Accessor, whose values are the access codes. The untyped
  // latitude reader also has to come before the latitude writer, because completeEncodings
  // searches forward for it. Navigation and DepthSensor both feed the depth universal, and the
  // DepthSensor row is the one marked best.
  static const AccessorDef DEFS[Dir::ACCESSOR_COUNT] = {
      {D::SURVEY, D::NAV_LATITUDE, nullptr, READER, MILLIS, false, false, false},
      {D::SURVEY, D::NAV_DEPTH, &UniversalURI::DEPTH, READER, MILLIS, false, false, false},
      {D::NAVIGATION, D::NAV_LATITUDE, nullptr, WRITER, MICROS, true, true, false},
      {D::NAVIGATION, D::NAV_LONGITUDE, nullptr, WRITER, MICROS, true, true, false},
      {D::NAVIGATION, D::NAV_DEPTH, nullptr, WRITER, MICROS, true, false, false},
      {D::NAVIGATION, D::NAV_HEADING, nullptr, WRITER, MICROS, true, true, false},
      {D::NAVIGATION, D::NAV_PITCH, nullptr, WRITER, MICROS, true, true, false},
      {D::NAVIGATION, D::NAV_SPEED, nullptr, WRITER, MICROS, true, true, false},
      {D::NAVIGATION, D::NAV_ORIENTATION, nullptr, WRITER, MICROS, true, true, true},
      {D::DEPTH_SENSOR, D::DEPTH_DEPTH, nullptr, WRITER, MICROS, true, true, false},
      {D::DEPTH_SENSOR, D::DEPTH_PRESSURE, nullptr, WRITER, MICROS, true, true, false},
      {D::DEPTH_SENSOR, D::DEPTH_ZERO_OFFSET, nullptr, WRITER, MICROS, true, false, true},
      {D::CTD, D::CONFIG_CTD_INTERVAL, nullptr, READER, MILLIS, true, false, true},
      {D::CTD, D::CONFIG_CTD_PUMP, nullptr, READER, MILLIS, true, false, true},
      {D::CTD, D::CTD_TEMPERATURE, nullptr, WRITER, MILLIS, true, true, false},
      {D::CTD, D::CTD_CONDUCTIVITY, nullptr, WRITER, MILLIS, true, true, false},
      {D::CTD, D::CTD_SALINITY, nullptr, WRITER, MILLIS, true, true, false},
      {D::CTD, D::CTD_SAMPLES, nullptr, WRITER, MILLIS, true, false, true},
      {D::CTD, D::CTD_PUMP_CURRENT, nullptr, WRITER, MILLIS, true, false, false},
      {D::CTD, D::CTD_STATUS, nullptr, WRITER, MILLIS, true, false, true},
      {D::CTD, D::CTD_RAW_FRAME, nullptr, WRITER, MILLIS, true, false, true},
      {D::GPS, D::GPS_LATITUDE, nullptr, WRITER, MICROS, true, true, false},
      {D::GPS, D::GPS_LONGITUDE, nullptr, WRITER, MICROS, true, true, false},
      {D::GPS, D::GPS_TIME, nullptr, WRITER, MICROS, true, true, false},
      {D::GPS, D::GPS_SATELLITES, nullptr, WRITER, MICROS, true, false, true},
      {D::GPS, D::GPS_LOCATION, nullptr, WRITER, MICROS, true, true, true},
      {D::SURVEY, D::CONFIG_SURVEY_LEG_LENGTH, nullptr, READER, MILLIS, true, false, true},
      {D::SURVEY, D::CONFIG_SURVEY_LEG_SPACING, nullptr, READER, MILLIS, true, false, true},
      {D::SURVEY, D::CONFIG_SURVEY_MAX_DEPTH, nullptr, READER, MILLIS, true, false, true},
      {D::SURVEY, D::CONFIG_SURVEY_NAME, nullptr, READER, MILLIS, true, false, true},
      {D::SURVEY, D::SURVEY_LEG, nullptr, WRITER, MILLIS, true, false, true},
      {D::SURVEY, D::SURVEY_STATE, nullptr, WRITER, MILLIS, true, false, true},
  };
  return DEFS[accessor];
}

// The bytes of one value of a fixed-size encoding; 0 for the byte-string encodings.
unsigned short TypeSize(BinaryDataType type) {
  // The digit in a constant's name is its byte count, whatever the number kind: DOUBLE4 takes 4
  // bytes and DOUBLE6 takes 6.
  switch (type) {
    case UCHAR1: return 1;
    case SHORT2:
    case USHORT2:
    case FLOAT2: return 2;
    case FLOAT3: return 3;
    case INT4:
    case FLOAT4:
    case DOUBLE4: return 4;
    case DOUBLE6: return 6;
    case DOUBLE8: return 8;
    // Reached by STRVALUE, MULTIVALUE and NO_TYPE, among others. A text is therefore announced
    // with a type but with size 0.
    default: return 0;
  }
}

// The announced size of an element's values: an array's fixed byte count, else the encoding's.
unsigned short ValueSize(const ElementDef& def) {
  if (def.blobType == NOT_BLOB) return TypeSize(def.binaryType);
  // An unused second dimension counts as one, or the product would be 0. The raw frame gives 2 * 4
  // * 1 = 8 bytes, the orientation matrix 8 * 3 * 3 = 72.
  const unsigned short rows = def.dimension2 == 0 ? 1 : def.dimension2;
  return static_cast<unsigned short>(BlobValue::ElementSize(def.blobType) * def.dimension1 *
                                     rows);
}

}  // namespace

// The order matters: makeAccesses reads name codes from names_, and completeEncodings reads the
// finished accesses_.
MissionDirectory::MissionDirectory() {
  makeNames();
  makeElements();
  makeAccesses();
  completeEncodings();
}

// Defined here because the header only forward-declares the classes held by the unique_ptr
// members, and deleting them needs the full types.
MissionDirectory::~MissionDirectory() = default;

unsigned short MissionDirectory::getNameCode(Component component) const {
  return names_[component]->getCode();
}

unsigned short MissionDirectory::getElementCode(Element element) const {
  // Computed, not looked up, and equal to the element's index in elements_. NAV_DEPTH, the third
  // enumerator, gets CATALOGUE_SIZE + 2.
  return static_cast<unsigned short>(UniversalURI::CATALOGUE_SIZE + element);
}

// Compares addresses, not contents, so the argument must be the catalogue's own object. One of the
// copies in elements_ would not be found and would give NO_CODE.
unsigned short MissionDirectory::GetUniversalCode(const UniversalURI& universal) {
  for (size_t i = 0; i < UniversalURI::CATALOGUE_SIZE; ++i) {
    if (UniversalURI::CATALOGUE[i] == &universal) return static_cast<unsigned short>(i);
  }
  return ElementURI::NO_CODE;
}

bool MissionDirectory::isBest(Accessor accessor) const { return DefOf(accessor).best; }

DataValue* MissionDirectory::number(Accessor accessor, double value) const {
  // Taken from the completed encodings, not from the access record: for SURVEY_READS_LATITUDE the
  // record has no type, but the number is made as a DOUBLE6 in degrees.
  const Encoding& encoding = encodings_[accessor];
  return encoding.unit->dataValue(value, encoding.binaryType);
}

DataValue* MissionDirectory::text(Accessor accessor, const char* value) const {
  // A text needs just the unit from the encoding; its type and size play no part.
  return new StrValue(value, Str::NO_POS, *encodings_[accessor].unit);
}

DataValue* MissionDirectory::array(Accessor accessor, const double* values, size_t count) const {
  // The element passed along describes the array, so the accessor should be one whose element has
  // a blob type.
  return new BlobValue(*encodings_[accessor].unit, values, count, elementOf(accessor));
}

DataValue* MissionDirectory::matrix(Accessor accessor, const double values[3][3]) const {
  BlobValue* blob = new BlobValue(elementOf(accessor));
  // setFrom takes an array of row pointers, whereas the parameter is one contiguous block, so a
  // pointer to the start of each row is set up first.
  const double* const rows[3] = {values[0], values[1], values[2]};
  blob->setFrom(*encodings_[accessor].unit, rows, 3, 3);
  return blob;
}

// Access records refer to names and elements by code, so they go last, and a reader going forward
// has met those codes already. The counts go up per record whatever number of bytes the writer
// reports, and they are added to, not reset. Calling it again writes the whole directory again.
unsigned MissionDirectory::write(BinaryLogWriter& writer, Counts& counts) const {
  unsigned bytes = 0;
  for (const auto& name : names_) {
    // The entry wraps a plain pointer for the length of this write; the name still belongs to
    // names_.
    const DirectoryEntry entry(name.get());
    bytes += writer.write(&entry, nullptr);
    ++counts.names;
  }
  for (const auto& element : elements_) {
    const DirectoryEntry entry(element.get());
    bytes += writer.write(&entry, nullptr);
    ++counts.elements;
  }
  for (const auto& access : accesses_) {
    const DirectoryEntry entry(access.get());
    bytes += writer.write(&entry, nullptr);
    ++counts.accessors;
  }
  return bytes;
}

void MissionDirectory::makeNames() {
  for (int c = 0; c < COMPONENT_COUNT; ++c) {
    // Appending in enumeration order keeps the code equal to the index that getName and
    // getNameCode use.
    names_.emplace_back(new CodedStr(Str(COMPONENT_NAMES[c]), static_cast<unsigned short>(c)));
  }
}

void MissionDirectory::makeElements() {
  // The whole catalogue, as a vehicle announces it, each universal under its position.
  for (size_t i = 0; i < UniversalURI::CATALOGUE_SIZE; ++i) {
    // A new object is made from the catalogue's universal, under the code used in this log; the
    // catalogue itself is left as it is.
    const UniversalURI& u = *UniversalURI::CATALOGUE[i];
    const unsigned short code = static_cast<unsigned short>(i);
    // Array universals need their dimensions announced, which takes the blob class; the others are
    // described by unit and binary type.
    if (u.getBlobType() != NOT_BLOB) {
      elements_.emplace_back(new UniversalBlobURI(code, u, u.getUnit(), u.getBlobType(),
                                                  u.getDimension1(), u.getDimension2(),
                                                  u.getDimension3()));
    } else {
      elements_.emplace_back(new UniversalURI(code, u, u.getUnit(), u.getBinaryType()));
    }
  }
  // Must follow the universals: getElementCode counts on the first CATALOGUE_SIZE positions being
  // taken.
  for (int e = 0; e < ELEMENT_COUNT; ++e) {
    const ElementDef& def = DefOf(static_cast<Element>(e));
    const unsigned short code = getElementCode(static_cast<Element>(e));
    elements_.emplace_back(new ElementURI(code, def.owner, def.name, def.type, *def.unit,
                                          def.binaryType, def.blobType, def.dimension1,
                                          def.dimension2));
  }
}

void MissionDirectory::makeAccesses() {
  for (int a = 0; a < ACCESSOR_COUNT; ++a) {
    const AccessorDef& def = DefOf(static_cast<Accessor>(a));
    // The overload is chosen by the enumeration type, so this reads the element table, while the
    // line before reads the accessor table.
    const ElementDef& element = DefOf(def.element);
    unsigned short elementCode = getElementCode(def.element);
    // Writers name the universal their element feeds; readers only their element.
    unsigned short universalCode = ElementURI::NO_CODE;
    // SURVEY_READS_LATITUDE thus gets NO_CODE although its element feeds a universal, while
    // NAV_WRITES_LATITUDE gets the code of LATITUDE.
    if (def.type == WRITER && element.universal != nullptr) {
      universalCode = GetUniversalCode(*element.universal);
    }
    // Comes after the normal case because it replaces both codes: the universal's catalogue
    // position takes the place of the element code, and SELF_CODE marks the record as an accessor
    // of the universal itself.
    if (def.selfUniversal != nullptr) {
      elementCode = GetUniversalCode(*def.selfUniversal);
      universalCode = ElementURI::SELF_CODE;
    }
    // An untyped row is announced with no unit, NO_TYPE and size 0; completeEncodings recognises
    // it by the last two.
    const Unit* unit = def.typed ? element.unit : &Units::NONE;
    const BinaryDataType type = def.typed ? element.binaryType : NO_TYPE;
    const unsigned short size = def.typed ? ValueSize(element) : 0;
    accesses_.emplace_back(new DataAccess(getNameCode(def.owner), elementCode, universalCode, unit,
                                          type, size, def.type, static_cast<unsigned short>(a),
                                          def.noInterp, def.precision));
  }
}

void MissionDirectory::completeEncodings() {
  // The reader's completion of untyped records: an element's own reader takes the encoding of the
  // next record of the same element that has one; a universal's own accessor takes that of the
  // first record feeding the universal.
  for (const auto& access : accesses_) {
    encodings_.push_back({access->getUnit(), access->getBinaryType(), access->getTypeSize()});
  }
  for (size_t a = 0; a < accesses_.size(); ++a) {
    const DataAccess& access = *accesses_[a];
    // Both conditions are needed for a record to count as untyped. A text has size 0 too, but its
    // type is STRVALUE, so it is left alone.
    if (access.getBinaryType() != NO_TYPE || access.getTypeSize() != 0) continue;
    const bool self = access.getUniversalCode() == ElementURI::SELF_CODE;
    const bool none = access.getUniversalCode() == ElementURI::NO_CODE;
    // A universal's accessor searches from the first record, an element's reader only from the one
    // after itself, so a reader placed behind its writer would stay untyped. A record that names
    // an ordinary universal is not searched for at all.
    for (size_t b = self ? 0 : a + 1; (self || none) && b < accesses_.size(); ++b) {
      const DataAccess& other = *accesses_[b];
      // For a universal's accessor the element code holds the universal's code, hence the crossed
      // comparison. SURVEY_READS_DEPTH matches NAV_WRITES_DEPTH first and becomes FLOAT4 in
      // metres, not the DOUBLE4 of the later DepthSensor record, although that one is marked best.
      const bool related = self ? other.getUniversalCode() == access.getElementCode()
                                : other.getElementCode() == access.getElementCode();
      // A size of 0 rules out texts and other untyped records. The check reads accesses_, so an
      // encoding completed in this loop is not passed on to another record.
      if (related && other.getBinaryType() >= 0 && other.getTypeSize() != 0) {
        // Changes encodings_ alone. The access record stays untyped, because write() must still
        // announce it that way.
        encodings_[a] = {other.getUnit(), other.getBinaryType(), other.getTypeSize()};
        break;
      }
    }
  }
}

// Indexing by code works for both halves of elements_. For SURVEY_READS_DEPTH the code is a
// catalogue position, so the result is this directory's copy of the depth universal rather than a
// component's element.
const ElementURI& MissionDirectory::elementOf(Accessor accessor) const {
  const DataAccess& access = *accesses_[accessor];
  return *elements_[access.getElementCode()];
}
