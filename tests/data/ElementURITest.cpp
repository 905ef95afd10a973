// Element identifiers: name building, constructors, the text form of element directory records
// (written and read, with malformed lines), the component subclasses and the directory hookup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/BlobURI.h"
#include "data/ConfigURI.h"
#include "data/DataURI.h"
#include "data/ElementURI.h"
#include "data/SettingURI.h"
#include "data/UniversalURI.h"
#include "support/MemoryStreams.h"
#include "units/UnitRegistry.h"
#include "units/Units.h"
#include "io/CodedStr.h"

namespace {

using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;

// Takes a `Str`, so identifiers can be passed directly. The copy is made from pointer and length
// rather than up to a terminator, so extra characters at the end of a name would show in a
// comparison.
std::string Text(const Str& s) { return std::string(s.data(), s.length()); }

// Returns exactly the bytes that `write` put into the stream. `count`, when given, receives the
// length that `write` claims, so a test can hold that claim against the real size.
std::string Written(const ElementURI& uri, unsigned* count = nullptr) {
  MemoryOutStream out;
  unsigned written = uri.write(out);
  if (count != nullptr) *count = written;
  return out.bytes();
}

// `Read` hands over a heap object or null, and the `unique_ptr` takes ownership of it. The input
// stream is gone when this returns, so the result must not refer to the stream's bytes.
std::unique_ptr<ElementURI> ReadFrom(const std::string& bytes) {
  MemoryInStream in(bytes);
  return std::unique_ptr<ElementURI>(ElementURI::Read(in));
}

TEST(ElementURITest, ConstantsMatchTheCodeSpaces) {
  // `NUM_CODES` and `NO_CODE` are the same number, 16383 = 0x3FFF. Codes counted from 0 therefore
  // end at 0x3FFE, and the no-code mark is the first value beyond them.
  EXPECT_EQ(16383, ElementURI::NUM_CODES);
  EXPECT_EQ(0x3FFF, ElementURI::NO_CODE);
  EXPECT_EQ(CodedStr::NO_CODE, ElementURI::NO_CODE);
  EXPECT_EQ(static_cast<unsigned short>(-1), ElementURI::SELF_CODE);
  // The flag is bit 0x10, clear of the element type values used here. A universal array is thus
  // written as 4 + 16 = 0x14, which is the `type=14` of the text records below.
  EXPECT_EQ(16, ElementURI::BLOB_VALUE_FLAG);
  EXPECT_EQ(4, ElementURI::UNIVERSAL_ELEMENT);
}

// The unit of identifiers made without one stays out of the registry: the catalogue's 401 keys are
// all there is, and a log naming "unspecified" resolves like any other unknown unit name.
TEST(ElementURITest, UnspecifiedUnitIsItsOwnBaseAndNotRegistered) {
  const Unit& unit = ElementURI::UNSPECIFIED_UNIT;
  EXPECT_STREQ("unspecified", unit.getName());
  EXPECT_STREQ("_", unit.getAbbreviation());
  // Compared by address: the base unit must be this very object, not an equal one.
  EXPECT_EQ(&unit, &unit.getBaseUnit());
  EXPECT_EQ(FLOAT3, unit.getDefaultDataType());
  EXPECT_EQ(nullptr, UnitRegistry::FindUnit(Str("unspecified")));
  EXPECT_EQ(nullptr, UnitRegistry::FindUnit(Str("_")));
}

// `owner` and `name` may be null, which has to give the same result as an empty string.
struct BuildCase {
  const char* owner;
  const char* name;
  const char* expected;
};

// The rules the table fixes: a dot joins owner and name only if the owner is not empty, and a dot
// already leading the name is not doubled. Without an owner the name is taken as it stands, so
// ".depth" keeps its dot. An empty name still gets the separator, giving "CTD.".
const BuildCase BUILD_CASES[] = {
    {"CTD", "temperature", "CTD.temperature"},
    {"CTD", ".temperature", "CTD.temperature"},
    {"", "depth", "depth"},
    {nullptr, "depth", "depth"},
    {"", ".depth", ".depth"},
    {"Nav.Sub", "depth", "Nav.Sub.depth"},
    {"CTD", "", "CTD."},
    {"CTD", nullptr, "CTD."},
    {nullptr, nullptr, ""},
};

TEST(ElementURITest, BuildURIInEveryArgumentForm) {
  for (const BuildCase& c : BUILD_CASES) {
    // The null checks are needed because building a `std::string` from a null pointer is
    // undefined.
    SCOPED_TRACE(std::string(c.owner ? c.owner : "(null)") + " / " + (c.name ? c.name : "(null)"));
    // Starts out as "x.y", so that anything `buildURI` failed to replace would show up in the
    // result. The same object is reused for all three forms, each of which must overwrite the
    // previous text.
    ElementURI uri("x", "y");
    uri.buildURI(c.owner, c.name);
    EXPECT_EQ(c.expected, Text(uri));
    // A `Str` made from a null pointer has to behave as an empty one for the null rows to pass.
    uri.buildURI(Str(c.owner), c.name);
    EXPECT_EQ(c.expected, Text(uri));
    uri.buildURI(Str(c.owner), Str(c.name));
    EXPECT_EQ(c.expected, Text(uri));
    EXPECT_EQ(c.expected, Text(ElementURI(c.owner, c.name)));
    EXPECT_EQ(c.expected, Text(ElementURI(Str(c.owner), c.name)));
    EXPECT_EQ(c.expected, Text(ElementURI(Str(c.owner), Str(c.name))));
  }
}

TEST(ElementURITest, BuildURIFromItsOwnName) {
  ElementURI uri("CTD", "temperature");
  // The owner argument is the object being rewritten, so its old text must be read before it is
  // overwritten: "CTD.temperature" plus "raw" gives "CTD.temperature.raw".
  uri.buildURI(uri, "raw");
  EXPECT_EQ("CTD.temperature.raw", Text(uri));
  // Now the object is the name argument. Its text has to move behind the new owner, and the dots
  // inside it stay, since only a leading dot is treated specially.
  uri.buildURI(Str("Nav"), uri);
  EXPECT_EQ("Nav.CTD.temperature.raw", Text(uri));
}

TEST(ElementURITest, ConstructorKeepsEveryFieldAndHasNoCode) {
  // The three dimensions differ from each other, so that exchanged arguments or fields cannot pass
  // unnoticed.
  ElementURI uri("CTD", "spectrum", ElementURI::DATA_ELEMENT, Units::METER, MULTIVALUE,
                 BLOB_INT16BE, 4, 5, 6);
  EXPECT_EQ("CTD.spectrum", Text(uri));
  EXPECT_EQ(ElementURI::DATA_ELEMENT, uri.getElementType());
  // Units are compared by address here and below: an element refers to the shared unit object and
  // does not hold a copy.
  EXPECT_EQ(&Units::METER, &uri.getUnit());
  EXPECT_EQ(MULTIVALUE, uri.getBinaryType());
  EXPECT_EQ(BLOB_INT16BE, uri.getBlobType());
  EXPECT_EQ(4, uri.getDimension1());
  EXPECT_EQ(5, uri.getDimension2());
  EXPECT_EQ(6, uri.getDimension3());
  EXPECT_EQ(ElementURI::NO_CODE, uri.getCode());
  EXPECT_FALSE(uri.isUniversal());
  uri.setCode(0x12);
  EXPECT_EQ(0x12, uri.getCode());
}

TEST(ElementURITest, DefaultsAreUnspecifiedScalarWithoutType) {
  // With only owner and name given, every other field must come from the default arguments. The
  // dimensions default to 0, which stands for "not given".
  ElementURI uri("CTD", "temperature");
  EXPECT_EQ(ElementURI::BASE_ELEMENT, uri.getElementType());
  EXPECT_EQ(&ElementURI::UNSPECIFIED_UNIT, &uri.getUnit());
  EXPECT_EQ(NO_TYPE, uri.getBinaryType());
  EXPECT_EQ(NOT_BLOB, uri.getBlobType());
  EXPECT_EQ(0, uri.getDimension1());
  EXPECT_EQ(0, uri.getDimension2());
  EXPECT_EQ(0, uri.getDimension3());
}

TEST(ElementURITest, CodeConstructorsKeepTheCode) {
  // A literal 0 could also convert to a null `const char*` owner, with "" as the name and "x" as
  // the description. That reading would give an empty name and `NO_CODE`; the checks for code 0
  // and name "x" prove that the constructor taking a code was chosen.
  ElementURI zero(0, "", "x");
  EXPECT_EQ(0, zero.getCode());
  EXPECT_EQ("x", Text(zero));
  ElementURI withStr(0x1234, Str("Nav"), Str("depth"), ElementURI::DATA_ELEMENT, Units::METER);
  EXPECT_EQ(0x1234, withStr.getCode());
  EXPECT_EQ("Nav.depth", Text(withStr));
  EXPECT_EQ(ElementURI::DATA_ELEMENT, withStr.getElementType());
  EXPECT_EQ(&Units::METER, &withStr.getUnit());
  // The same choice between constructors, with the longer argument list.
  ElementURI typed(0, "", "x", ElementURI::DATA_ELEMENT, Units::METER);
  EXPECT_EQ(0, typed.getCode());
  EXPECT_EQ("x", Text(typed));
}

TEST(ElementURITest, DescriptionIsIgnored) {
  // The third argument is a description. The type, unit and binary type behind it must still land
  // in their own fields, and the text itself appears nowhere in the name.
  ElementURI uri("CTD", "temperature", Str("water temperature"), ElementURI::DATA_ELEMENT,
                 Units::CELSIUS, FLOAT4);
  EXPECT_EQ("CTD.temperature", Text(uri));
  EXPECT_EQ(ElementURI::DATA_ELEMENT, uri.getElementType());
  EXPECT_EQ(&Units::CELSIUS, &uri.getUnit());
  EXPECT_EQ(FLOAT4, uri.getBinaryType());
  EXPECT_EQ(ElementURI::NO_CODE, uri.getCode());
}

TEST(ElementURITest, CreateGivesAnUnspecifiedBaseElement) {
  ElementURI made = ElementURI::Create("CTD", "temperature");
  // The leading dot follows the same rule as in `buildURI`, so both forms of `Create` give one
  // name.
  ElementURI fromStr = ElementURI::Create(Str("CTD"), Str(".temperature"));
  for (const ElementURI* uri : {&made, &fromStr}) {
    EXPECT_EQ("CTD.temperature", Text(*uri));
    EXPECT_EQ(ElementURI::BASE_ELEMENT, uri->getElementType());
    EXPECT_EQ(&ElementURI::UNSPECIFIED_UNIT, &uri->getUnit());
    EXPECT_EQ(NO_TYPE, uri->getBinaryType());
    EXPECT_EQ(NOT_BLOB, uri->getBlobType());
    EXPECT_EQ(ElementURI::NO_CODE, uri->getCode());
  }
}

TEST(ElementURITest, CopyCopiesNameAndEveryField) {
  ElementURI original(7, "CTD", "spectrum", ElementURI::DATA_ELEMENT, Units::VOLT, MULTIVALUE,
                      BLOB_FLOAT32LE, 8, 2, 1);
  ElementURI copy(original);
  // Begins with a different name and default fields, so each value checked below must have come
  // from the assignment.
  ElementURI assigned("a", "b");
  assigned = original;
  for (const ElementURI* uri : {&copy, &assigned}) {
    EXPECT_EQ("CTD.spectrum", Text(*uri));
    EXPECT_EQ(7, uri->getCode());
    EXPECT_EQ(ElementURI::DATA_ELEMENT, uri->getElementType());
    EXPECT_EQ(&Units::VOLT, &uri->getUnit());
    EXPECT_EQ(MULTIVALUE, uri->getBinaryType());
    EXPECT_EQ(BLOB_FLOAT32LE, uri->getBlobType());
    EXPECT_EQ(8, uri->getDimension1());
    EXPECT_EQ(2, uri->getDimension2());
    EXPECT_EQ(1, uri->getDimension3());
  }
}

TEST(ElementURITest, SubclassesSetTheirElementTypes) {
  DataURI data("CTD", "temperature", Units::CELSIUS, FLOAT4);
  EXPECT_EQ(ElementURI::DATA_ELEMENT, data.getElementType());
  EXPECT_EQ("CTD.temperature", Text(data));
  EXPECT_EQ(FLOAT4, data.getBinaryType());
  // The leading dot is absorbed in the subclass constructors as well: "Mission" and ".speed" give
  // "Mission.speed".
  SettingURI setting("Mission", ".speed", Units::METER_PER_SECOND);
  EXPECT_EQ(ElementURI::SETTING_ELEMENT, setting.getElementType());
  EXPECT_EQ("Mission.speed", Text(setting));
  // The last argument is the restart flag; left out, as for "gain" below, it is false.
  ConfigURI config("CTD", "rate", Units::HERTZ, FLOAT4, true);
  EXPECT_EQ(ElementURI::CONFIG_ELEMENT, config.getElementType());
  EXPECT_TRUE(config.requiresRestart());
  EXPECT_FALSE(ConfigURI("CTD", "gain").requiresRestart());
  // No binary type is passed: `BlobURI` sets `MULTIVALUE` by itself and stays a data element.
  // Being an array shows in the binary and blob types, not in the element type.
  BlobURI blob("Camera", "line", Units::COUNT, BLOB_UINT16LE, 640, 2);
  EXPECT_EQ(ElementURI::DATA_ELEMENT, blob.getElementType());
  EXPECT_EQ(MULTIVALUE, blob.getBinaryType());
  EXPECT_EQ(BLOB_UINT16LE, blob.getBlobType());
  EXPECT_EQ(640, blob.getDimension1());
  EXPECT_EQ(2, blob.getDimension2());
  // The casts give the braced list a single element type; with four different pointer types it
  // could not be deduced.
  for (const ElementURI* uri : {static_cast<const ElementURI*>(&data),
                                static_cast<const ElementURI*>(&setting),
                                static_cast<const ElementURI*>(&config),
                                static_cast<const ElementURI*>(&blob)}) {
    EXPECT_FALSE(uri->isUniversal());
    EXPECT_EQ(ElementURI::NO_CODE, uri->getCode());
  }
}

TEST(ElementURITest, NoConfigURIIsEmptyWithUnitNone) {
  // The placeholder carries `Units::NONE`, unlike an identifier made without a unit, which gets
  // `UNSPECIFIED_UNIT`. Code that tests for a missing unit has to tell the two apart.
  const ConfigURI& none = ConfigURI::NO_CONFIG_URI;
  EXPECT_EQ(0u, none.length());
  EXPECT_EQ(ElementURI::CONFIG_ELEMENT, none.getElementType());
  EXPECT_EQ(&Units::NONE, &none.getUnit());
  EXPECT_FALSE(none.requiresRestart());
}

TEST(ElementURITest, UniversalConstructorsWithCodeDoNotRegister) {
  // Passing a code marks the identifier as already numbered, so the constructor does not register
  // it.
  UniversalURI universal(0x21, Str("uris_test_unregistered"), Units::METER, FLOAT4);
  EXPECT_TRUE(universal.isUniversal());
  EXPECT_EQ(ElementURI::UNIVERSAL_ELEMENT, universal.getElementType());
  EXPECT_EQ(0x21, universal.getCode());
  EXPECT_EQ("uris_test_unregistered", Text(universal));
  UniversalBlobURI blob(0x22, Str("uris_test_unregistered_blob"), Units::NONE, BLOB_INT8, 3);
  EXPECT_TRUE(blob.isUniversal());
  EXPECT_EQ(MULTIVALUE, blob.getBinaryType());
  EXPECT_EQ(BLOB_INT8, blob.getBlobType());
  EXPECT_EQ(3, blob.getDimension1());
  // Both objects are still alive at this point, so a null result means they were never registered,
  // not that they have been removed again.
  EXPECT_EQ(nullptr, UniversalURI::FindURI("uris_test_unregistered"));
  EXPECT_EQ(nullptr, UniversalURI::FindURI("uris_test_unregistered_blob"));
}

TEST(ElementURITest, UniversalNameConstant) { EXPECT_EQ("Universal", Text(UniversalURI::NAME)); }

// ---- text form: writing ----

struct WriteCase {
  const char* label;
  // Held by value as the base class, so the subclass objects in the table are sliced. `write` must
  // therefore get all it needs from the base fields.
  ElementURI uri;
  const char* expected;
};

TEST(ElementURITest, WriteTextForms) {
  // Numbers are upper-case hexadecimal of fixed width: four digits for code and dimensions, two
  // for the types. Arrays add 0x10 to the element type, so a data array is 2 + 16 = 0x12, and they
  // alone get `blobType` and `fixedSize`. Trailing zero dimensions are dropped but the first is
  // always written, and a zero in the middle is kept to hold the third in place: 4, 0, 2 gives
  // "0004,0000,0002". The unit is not written at all.
  const WriteCase cases[] = {
      {"scalar universal", UniversalURI(0x0012, Str("depth"), Units::METER),
       " code=0012 elementURI=\"depth\" type=04\n"},
      {"one dimension", UniversalBlobURI(0x0005, Str("location_fix"), Units::DEGREE,
                                         BLOB_FLOAT64LE, 2),
       " code=0005 elementURI=\"location_fix\" type=14 blobType=11 fixedSize=0002\n"},
      {"two dimensions", UniversalBlobURI(0x0006, Str("platform_orientation_matrix"),
                                          Units::NONE, BLOB_FLOAT64LE, 3, 3),
       " code=0006 elementURI=\"platform_orientation_matrix\" type=14 blobType=11"
       " fixedSize=0003,0003\n"},
      {"three dimensions", BlobURI("Sonar", "cube", Units::COUNT, BLOB_UINT16BE, 0x10, 0xAB, 0x2),
       " code=3FFF elementURI=\"Sonar.cube\" type=12 blobType=0A fixedSize=0010,00AB,0002\n"},
      {"third without second", BlobURI("Sonar", "odd", Units::COUNT, BLOB_INT8, 4, 0, 2),
       " code=3FFF elementURI=\"Sonar.odd\" type=12 blobType=01 fixedSize=0004,0000,0002\n"},
      {"array without dimensions", BlobURI("Sonar", "ping", Units::COUNT, BLOB_UINT8),
       " code=3FFF elementURI=\"Sonar.ping\" type=12 blobType=08 fixedSize=0000\n"},
      {"data element", DataURI("CTD", "temperature", Units::CELSIUS),
       " code=3FFF elementURI=\"CTD.temperature\" type=02\n"},
      {"base element", ElementURI(0xABCD, "Nav", "depth"),
       " code=ABCD elementURI=\"Nav.depth\" type=00\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.label);
    unsigned count = 0;
    std::string bytes = Written(c.uri, &count);
    EXPECT_EQ(c.expected, bytes);
    // The returned count includes the line end, as it must equal everything that reached the
    // stream.
    EXPECT_EQ(bytes.size(), count);
  }
}

TEST(ElementURITest, WriteToAStreamThatCannotBeWritten) {
  MemoryOutStream out;
  out.setWritable(false);
  // The refusal has to show in the return value, 0, as well as in the untouched stream.
  EXPECT_EQ(0u, ElementURI(1, "Nav", "depth").write(out));
  EXPECT_EQ("", out.bytes());
}

// ---- text form: reading ----

TEST(ElementURITest, ReadWithoutTypeGivesElementOrUniversal) {
  // Without a type field the name alone decides: "Nav.depth" has an owner part and becomes a plain
  // element, while "depth" below has none and becomes a universal.
  std::unique_ptr<ElementURI> element = ReadFrom(" code=0012 elementURI=\"Nav.depth\"\n");
  ASSERT_NE(nullptr, element);
  EXPECT_EQ("Nav.depth", Text(*element));
  EXPECT_EQ(0x12, element->getCode());
  EXPECT_EQ(ElementURI::BASE_ELEMENT, element->getElementType());
  EXPECT_EQ(NOT_BLOB, element->getBlobType());
  EXPECT_EQ(NO_TYPE, element->getBinaryType());
  EXPECT_EQ(&ElementURI::UNSPECIFIED_UNIT, &element->getUnit());
  EXPECT_FALSE(element->isUniversal());
  // Checks the class of the object itself, since `isUniversal` reports only what the element says
  // about itself.
  EXPECT_EQ(nullptr, dynamic_cast<UniversalURI*>(element.get()));

  std::unique_ptr<ElementURI> universal = ReadFrom(" code=0012 elementURI=\"depth\"\n");
  ASSERT_NE(nullptr, universal);
  EXPECT_EQ("depth", Text(*universal));
  EXPECT_EQ(0x12, universal->getCode());
  EXPECT_TRUE(universal->isUniversal());
  EXPECT_EQ(ElementURI::UNIVERSAL_ELEMENT, universal->getElementType());
  EXPECT_EQ(&ElementURI::UNSPECIFIED_UNIT, &universal->getUnit());
  EXPECT_EQ(NO_TYPE, universal->getBinaryType());
  EXPECT_NE(nullptr, dynamic_cast<UniversalURI*>(universal.get()));
  EXPECT_EQ(nullptr, dynamic_cast<UniversalBlobURI*>(universal.get()));
  // A universal read from a log is not the catalogue's, and it is not registered by reading.
  EXPECT_NE(universal.get(), UniversalURI::FindURI("depth"));
}

struct ReadCase {
  const char* label;
  std::string line;
  // Null marks a line that must be rejected; the expectations after it are then not looked at.
  const char* name;
  unsigned short code;
  BlobType blobType;
  unsigned short dimensions[3];
  bool universal;
  // Whether the object must really be a `UniversalBlobURI`. It is separate from `universal`
  // because a universal array record without a usable blob type comes back as a plain universal.
  bool universalBlob;
};

TEST(ElementURITest, ReadWellFormedLines) {
  // With flag 0x10 in the type, ten bytes are taken for " blobType=". If they are something else,
  // no blob type is read and " fixedSize=" must follow at once, as in the row with dashes. A fixed
  // size directly after the type loses its first ten bytes, " fixedSize", to that step, and the
  // remaining "=0004" no longer matches. The ten extra x's there keep the input long enough for
  // the failure to be a mismatch and not the end of the data.
  const ReadCase cases[] = {
      {"scalar universal with type", " code=0012 elementURI=\"depth\" type=04\n", "depth", 0x12,
       NOT_BLOB, {0, 0, 0}, true, false},
      {"element with type", " code=00A0 elementURI=\"CTD.temperature\" type=02\n",
       "CTD.temperature", 0xA0, NOT_BLOB, {0, 0, 0}, false, false},
      {"lower-case hexadecimal", " code=abcd elementURI=\"Nav.x\" type=0f\n", "Nav.x", 0xABCD,
       NOT_BLOB, {0, 0, 0}, false, false},
      {"one dimension",
       " code=0005 elementURI=\"location_fix\" type=14 blobType=11 fixedSize=0002\n",
       "location_fix", 5, BLOB_FLOAT64LE, {2, 0, 0}, true, true},
      {"two dimensions",
       " code=0006 elementURI=\"platform_orientation_matrix\" type=14 blobType=11"
       " fixedSize=0003,0003\n",
       "platform_orientation_matrix", 6, BLOB_FLOAT64LE, {3, 3, 0}, true, true},
      {"three dimensions",
       " code=0100 elementURI=\"Sonar.cube\" type=12 blobType=0A fixedSize=0010,00AB,0002\n",
       "Sonar.cube", 0x100, BLOB_UINT16BE, {0x10, 0xAB, 2}, false, false},
      {"fixed size right after the type is not understood",
       " code=0007 elementURI=\"Sonar.raw\" type=12 fixedSize=0004\n" + std::string(10, 'x'),
       nullptr, 0, NOT_BLOB, {0, 0, 0}, false, false},
      {"other ten bytes instead of the blob type",
       " code=0007 elementURI=\"Sonar.raw\" type=12 --------- fixedSize=0004\n", "Sonar.raw", 7,
       NOT_BLOB, {4, 0, 0}, false, false},
      {"universal array without blob type",
       " code=0008 elementURI=\"grid\" type=14 --------- fixedSize=0004\n", "grid", 8, NOT_BLOB,
       {0, 0, 0}, true, false},
      {"universal array with blob type 0",
       " code=0008 elementURI=\"grid\" type=14 blobType=00 fixedSize=0004\n", "grid", 8,
       NOT_BLOB, {0, 0, 0}, true, false},
      {"blob type out of range kept",
       " code=0009 elementURI=\"odd\" type=14 blobType=FF fixedSize=0001\n", "odd", 9,
       static_cast<BlobType>(0xFF), {1, 0, 0}, true, true},
      {"empty name", " code=0001 elementURI=\"\"\n", "", 1, NOT_BLOB, {0, 0, 0}, true, false},
      {"carriage return as line end", " code=0002 elementURI=\"Nav.depth\" type=00\r", "Nav.depth",
       2, NOT_BLOB, {0, 0, 0}, false, false},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<ElementURI> uri = ReadFrom(c.line);
    if (c.name == nullptr) {
      EXPECT_EQ(nullptr, uri);
      continue;
    }
    ASSERT_NE(nullptr, uri);
    EXPECT_EQ(c.name, Text(*uri));
    EXPECT_EQ(c.code, uri->getCode());
    // An absent blob type and a blob type of 0 both end as `NOT_BLOB`. An unknown value such as
    // 0xFF is kept unchanged, so callers cannot assume that a blob type read from text is one of
    // the named ones.
    EXPECT_EQ(c.blobType, uri->getBlobType());
    EXPECT_EQ(c.universal, uri->isUniversal());
    EXPECT_EQ(c.universalBlob, dynamic_cast<UniversalBlobURI*>(uri.get()) != nullptr);
    // The text has no unit field, so the unit is lost whatever the name is.
    EXPECT_EQ(&ElementURI::UNSPECIFIED_UNIT, &uri->getUnit());
    // The binary type is not in the text either. `MULTIVALUE` comes from building a
    // `UniversalBlobURI`; a component array such as "Sonar.cube" keeps its blob type and
    // dimensions but reads back with `NO_TYPE`.
    if (c.universalBlob) {
      EXPECT_EQ(MULTIVALUE, uri->getBinaryType());
    } else {
      EXPECT_EQ(NO_TYPE, uri->getBinaryType());
    }
    if (c.universal && !c.universalBlob) continue;  // a plain universal keeps no shape
    EXPECT_EQ(c.dimensions[0], uri->getDimension1());
    EXPECT_EQ(c.dimensions[1], uri->getDimension2());
    EXPECT_EQ(c.dimensions[2], uri->getDimension3());
  }
}

TEST(ElementURITest, ReadConsumesExactlyOneRecord) {
  // Two dimensions, so the reader has to look at the byte after each number to tell a comma from
  // the line end. That byte must be consumed and nothing beyond it, or the next record would start
  // in the wrong place.
  const std::string first = " code=0005 elementURI=\"location_fix\" type=14 blobType=11"
                            " fixedSize=0002,0003\n";
  const std::string second = " code=0012 elementURI=\"depth\"\n";
  MemoryInStream in(first + second + "tail");
  std::unique_ptr<ElementURI> a(ElementURI::Read(in));
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(first.size(), in.tell());
  std::unique_ptr<ElementURI> b(ElementURI::Read(in));
  ASSERT_NE(nullptr, b);
  EXPECT_EQ("depth", Text(*b));
  // The bytes of "tail" stay in the stream for whoever reads next.
  EXPECT_EQ(first.size() + second.size(), in.tell());
}

TEST(ElementURITest, WrittenFormsReadBack) {
  const ElementURI originals[] = {
      UniversalURI(0x0012, Str("depth"), Units::METER),
      UniversalBlobURI(0x0005, Str("location_fix"), Units::DEGREE, BLOB_FLOAT64LE, 2),
      UniversalBlobURI(0x0006, Str("platform_orientation_matrix"), Units::NONE, BLOB_FLOAT64LE,
                       3, 3),
      BlobURI("Sonar", "cube", Units::COUNT, BLOB_UINT16BE, 0x10, 0xAB, 0x2),
      BlobURI("Sonar", "odd", Units::COUNT, BLOB_INT64BE, 4, 0, 2),
      DataURI("CTD", "temperature", Units::CELSIUS),
      ElementURI(0x3FFE, "Nav", "depth"),
  };
  for (const ElementURI& original : originals) {
    SCOPED_TRACE(Text(original));
    // Unit and binary type are not compared below, because the text form does not carry them.
    std::unique_ptr<ElementURI> back = ReadFrom(Written(original));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(Text(original), Text(*back));
    // Elements without a code are written as 3FFF and so come back with `NO_CODE` again; 0x3FFE in
    // the last row is the highest code below that mark.
    EXPECT_EQ(original.getCode(), back->getCode());
    EXPECT_EQ(original.getBlobType(), back->getBlobType());
    EXPECT_EQ(original.getDimension1(), back->getDimension1());
    EXPECT_EQ(original.getDimension2(), back->getDimension2());
    EXPECT_EQ(original.getDimension3(), back->getDimension3());
    // The array keeps only slices of the universals; their element type tells them apart.
    const bool universal = original.getElementType() == ElementURI::UNIVERSAL_ELEMENT;
    EXPECT_EQ(universal, back->isUniversal());
    // What is read writes the same line again, up to the element type it does not keep.
    if (universal) {
      EXPECT_EQ(Written(original), Written(*back));
    }
  }
}

TEST(ElementURITest, NameLengthLimit) {
  // Builds a record that is correct apart from the length of its name, so a null result can only
  // come from the length.
  auto line = [](size_t length) {
    return " code=0001 elementURI=\"" + std::string(length, 'n') + "\"\n";
  };
  std::unique_ptr<ElementURI> longest = ReadFrom(line(253));
  ASSERT_NE(nullptr, longest);
  EXPECT_EQ(253u, longest->length());
  // One character more than the longest name makes the whole record fail; the name is not cut to
  // fit.
  EXPECT_EQ(nullptr, ReadFrom(line(254)));
  EXPECT_EQ(nullptr, ReadFrom(line(255)));
  EXPECT_EQ(nullptr, ReadFrom(line(300)));
}

struct MalformedCase {
  const char* label;
  std::string line;
};

TEST(ElementURITest, MalformedLinesGiveNull) {
  // Complete up to the closing quote but without a line end, so each row can add its own defect
  // behind it.
  const std::string name = " code=0012 elementURI=\"depth\"";
  // Type 14 contains the array flag, which makes the fixed size field mandatory after it.
  const std::string array = " code=0005 elementURI=\"location_fix\" type=14";
  // The rows go through the record from front to back and break or cut it at each field. Number
  // fields need their full width, so " type=4" at the end of the data fails for its missing second
  // digit. A line end is required after the last field, even if all values before it are complete.
  const MalformedCase cases[] = {
      {"empty input", ""},
      {"code field misspelt", " cod=0012 elementURI=\"depth\"\n"},
      {"code field without blank", "code=0012 elementURI=\"depth\"\n"},
      {"code short", " code=012"},
      {"name field misspelt", " code=0012 elementUri=\"depth\"\n"},
      {"name field without quote", " code=0012 elementURI=depth\"\n"},
      {"name field cut", " code=0012 elementURI"},
      {"name without closing quote", " code=0012 elementURI=\"depth"},
      {"nothing after the name", name},
      {"type field misspelt", name + " tipe=04\n"},
      {"type field cut", name + " typ"},
      {"type short", name + " type=4"},
      {"no line end after type", name + " type=04"},
      {"array: nothing after type", array},
      {"array: fixed size misspelt", array + " blobType=11 fixedsize=0002\n"},
      {"array: fixed size missing", array + " blobType=11\n"},
      {"array: blob type short", array + " blobType=1"},
      {"array: dimension short", array + " blobType=11 fixedSize=002"},
      {"array: no line end", array + " blobType=11 fixedSize=0002"},
      {"array: second dimension short", array + " blobType=11 fixedSize=0002,003"},
      {"array: no line end after second", array + " blobType=11 fixedSize=0002,0003"},
      {"array: third dimension short", array + " blobType=11 fixedSize=0002,0003,1"},
      {"array: no line end after third", array + " blobType=11 fixedSize=0002,0003,0001"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A record that fails late, for example in its third dimension, gives null and not a partly
    // filled element.
    EXPECT_EQ(nullptr, ReadFrom(c.line));
  }
}

// Hexadecimal fields are converted as base-16 text, as everywhere in the directory records: only
// a field with too few characters fails, other characters end the number.
TEST(ElementURITest, HexFieldsConvertAsBase16Text) {
  struct HexCase {
    const char* label;
    std::string line;
    unsigned short code;
    BlobType blobType;
    unsigned short dimension1;
    unsigned short dimension2;
  };
  const std::string array = " elementURI=\"location_fix\" type=14";
  // Each field is first taken at its full width and then converted up to the first character that
  // is no digit: "00G2" gives 0, "1G" gives 1 and "0z03" gives 0, while a leading blank is
  // skipped, so " 012" is 0x12. The unused characters are already consumed, which is why the rest
  // of the line still matches. Type "0x" converts to 0, has no array flag, and the line may end
  // there.
  const HexCase cases[] = {
      {"digits end at G", " code=00G2 elementURI=\"depth\"\n", 0x0000, NOT_BLOB, 0, 0},
      {"leading blank", " code= 012 elementURI=\"depth\"\n", 0x0012, NOT_BLOB, 0, 0},
      {"lower case", " code=01a2 elementURI=\"depth\"\n", 0x01A2, NOT_BLOB, 0, 0},
      {"type 0x", " code=0012 elementURI=\"depth\" type=0x\n", 0x0012, NOT_BLOB, 0, 0},
      {"blob type 1G", " code=0005" + array + " blobType=1G fixedSize=0002\n", 0x0005,
       static_cast<BlobType>(1), 2, 0},
      {"dimension 00X2", " code=0005" + array + " blobType=11 fixedSize=00X2\n", 0x0005,
       static_cast<BlobType>(0x11), 0, 0},
      {"second dimension 0z03", " code=0005" + array + " blobType=11 fixedSize=0002,0z03\n",
       0x0005, static_cast<BlobType>(0x11), 2, 0},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<ElementURI> uri = ReadFrom(c.line);
    ASSERT_NE(nullptr, uri);
    EXPECT_EQ(c.code, uri->getCode());
    EXPECT_EQ(c.blobType, uri->getBlobType());
    EXPECT_EQ(c.dimension1, uri->getDimension1());
    EXPECT_EQ(c.dimension2, uri->getDimension2());
  }
}

TEST(ElementURITest, ReadFromAStreamWithoutSource) {
  // The content is a valid record, so the null below is due to the stream alone.
  MemoryInStream in(" code=0012 elementURI=\"depth\"\n");
  in.setReadable(false);
  EXPECT_EQ(nullptr, ElementURI::Read(in));
}

// ---- directory hookup ----

std::vector<ElementURI*> Codified;
// The answer `AnswerFind` gives to every request, whatever name is asked for; `AskedName` records
// that name. A test sets it before looking anything up.
ElementURI* FoundElement = nullptr;
std::string AskedName;

// Addresses of objects that are being destroyed. By the time a test looks at them they are
// dangling, so they may be compared but not dereferenced.
std::vector<ElementURI*> Forgotten;

// The directory is attached as plain function pointers, which cannot carry state. That is why
// these functions record into variables at namespace scope, and why the fixture must clear them.
void RecordCodify(ElementURI* uri) { Codified.push_back(uri); }

void RecordForget(ElementURI* uri) { Forgotten.push_back(uri); }

ElementURI* AnswerFind(const Str& name) {
  AskedName = Text(name);
  return FoundElement;
}

// Each test starts without a directory and puts back whatever was attached (the slate's own
// functions when the slate exists), so that it neither sees nor disturbs the slate's state.
class DirectoryHookupTest : public ::testing::Test {
protected:
  // The attached functions must be saved before `RestoreDirectory` replaces them, or `TearDown`
  // would have nothing to put back.
  void SetUp() override {
    savedCodify_ = ElementURI::GetCodifyFunction();
    savedFind_ = ElementURI::GetFindFunction();
    savedForget_ = ElementURI::GetForgetFunction();
    // The form with three arguments is needed here: with two, a forget function attached earlier
    // would stay in place.
    ElementURI::RestoreDirectory(nullptr, nullptr, nullptr);
    Codified.clear();
    Forgotten.clear();
    FoundElement = nullptr;
    AskedName.clear();
  }
  void TearDown() override {
    // Uses `RestoreDirectory` and not `AttachDirectory`, because attaching would codify the whole
    // catalogue once more in the directory being put back.
    ElementURI::RestoreDirectory(savedCodify_, savedFind_, savedForget_);
  }

  ElementURI::CodifyFunction savedCodify_ = nullptr;
  ElementURI::FindFunction savedFind_ = nullptr;
  ElementURI::ForgetFunction savedForget_ = nullptr;
};

TEST_F(DirectoryHookupTest, AttachingCodifiesTheCatalogueInOrder) {
  ElementURI::AttachDirectory(&RecordCodify, &AnswerFind);
  // At least, not exactly: other registering universals alive in the test program are codified
  // too.
  ASSERT_GE(Codified.size(), UniversalURI::CATALOGUE_SIZE);
  size_t next = 0;
  // `next` moves on only when the expected catalogue entry turns up, so others may stand in
  // between. With catalogue A, B and codified A, X, B it goes 1, 1, 2. It reaches the catalogue
  // size only if every entry was seen in order, and the bound check keeps the index inside the
  // array once that has happened.
  for (ElementURI* uri : Codified) {
    if (next < UniversalURI::CATALOGUE_SIZE && uri == UniversalURI::CATALOGUE[next]) ++next;
  }
  EXPECT_EQ(UniversalURI::CATALOGUE_SIZE, next);
}

TEST_F(DirectoryHookupTest, LaterUniversalsRegisterAsTheyAreConstructed) {
  ElementURI::AttachDirectory(&RecordCodify, &AnswerFind);
  // Drops the entries that attaching itself produced, so the count below covers only what is
  // constructed from here on.
  Codified.clear();
  UniversalURI late(Str("uris_test_late"), Units::METER);
  ASSERT_EQ(1u, Codified.size());
  EXPECT_EQ(&late, Codified[0]);
  // Neither an identifier with a given code nor a copy registers, so the count stays at 1. The
  // directory holds the address of the original, and a copy lives elsewhere.
  UniversalURI withCode(3, Str("uris_test_coded"), Units::METER);
  UniversalURI copy(late);
  EXPECT_EQ(1u, Codified.size());
}

TEST_F(DirectoryHookupTest, FindAsksTheAttachedDirectory) {
  DataURI component("CTD", "temperature", Units::CELSIUS);
  FoundElement = &component;
  ElementURI::AttachDirectory(&RecordCodify, &AnswerFind);
  EXPECT_EQ(&component, ElementURI::FindURI("CTD.temperature"));
  EXPECT_EQ("CTD.temperature", AskedName);
  // The directory gives the same answer as before, but it is a data element, and this lookup
  // returns universals only.
  EXPECT_EQ(nullptr, UniversalURI::FindURI("CTD.temperature"));
  FoundElement = &UniversalURI::DEPTH;
  EXPECT_EQ(&UniversalURI::DEPTH, UniversalURI::FindURI(Str("depth")));
  // A null from the attached directory is final. The lookup does not fall back on the list of
  // registering universals, where "depth" would be found.
  FoundElement = nullptr;
  EXPECT_EQ(nullptr, ElementURI::FindURI("depth"));
}

TEST_F(DirectoryHookupTest, GettersReportTheAttachedFunctions) {
  // Null because `SetUp` has detached everything.
  EXPECT_EQ(nullptr, ElementURI::GetCodifyFunction());
  EXPECT_EQ(nullptr, ElementURI::GetFindFunction());
  ElementURI::AttachDirectory(&RecordCodify, &AnswerFind);
  EXPECT_EQ(&RecordCodify, ElementURI::GetCodifyFunction());
  EXPECT_EQ(&AnswerFind, ElementURI::GetFindFunction());
  Codified.clear();
  // Putting functions back codifies nothing.
  ElementURI::RestoreDirectory(&RecordCodify, nullptr);
  EXPECT_TRUE(Codified.empty());
  // The functions are stored independently, so a directory may have a codify function and no find
  // function.
  EXPECT_EQ(nullptr, ElementURI::GetFindFunction());
}

TEST_F(DirectoryHookupTest, WithoutDirectoryFindSearchesRegisteringUniversals) {
  // With no find function attached, the search goes through the registering universals, and the
  // result is the catalogue object itself.
  EXPECT_EQ(&UniversalURI::DEPTH, ElementURI::FindURI("depth"));
  EXPECT_EQ(&UniversalURI::DEPTH, UniversalURI::FindURI(Str("depth")));
  EXPECT_EQ(nullptr, ElementURI::FindURI("CTD.temperature"));
  // The cast selects the `const char*` overload; a bare `nullptr` could also be meant for the
  // `Str` one. A null name finds nothing.
  EXPECT_EQ(nullptr, ElementURI::FindURI(static_cast<const char*>(nullptr)));
  {
    // Joins the list although no directory is attached: registration does not depend on a codify
    // function.
    UniversalURI local(Str("uris_test_local"), Units::METER);
    EXPECT_EQ(&local, UniversalURI::FindURI("uris_test_local"));
  }
  // A destroyed universal leaves the list.
  EXPECT_EQ(nullptr, UniversalURI::FindURI("uris_test_local"));
  // Removing one entry must leave the others reachable, so a catalogue entry is looked up
  // afterwards.
  EXPECT_EQ(&UniversalURI::TIME, UniversalURI::FindURI("time"));
}

TEST_F(DirectoryHookupTest, DestroyedRegisteringUniversalIsForgotten) {
  ElementURI::AttachDirectory(&RecordCodify, &AnswerFind, &RecordForget);
  EXPECT_EQ(&RecordForget, ElementURI::GetForgetFunction());
  // Keeps the address beyond the object's lifetime, for comparison only.
  const ElementURI* address = nullptr;
  {
    UniversalURI local(Str("uris_test_forgotten"), Units::METER);
    address = &local;
    // Construction codifies but must not forget; the call belongs to the destructor at the end of
    // this block.
    EXPECT_TRUE(Forgotten.empty());
  }
  ASSERT_EQ(1u, Forgotten.size());
  EXPECT_EQ(address, Forgotten[0]);
  {
    // Registering arrays have to be forgotten in the same way, with the address under which they
    // were codified.
    UniversalBlobURI array(Str("uris_test_forgotten_array"), Units::METER, BLOB_FLOAT64LE, 3);
    address = &array;
  }
  ASSERT_EQ(2u, Forgotten.size());
  EXPECT_EQ(address, Forgotten[1]);
}

TEST_F(DirectoryHookupTest, UniversalsTheDirectoryNeverSawAreNotForgotten) {
  ElementURI::AttachDirectory(&RecordCodify, &AnswerFind, &RecordForget);
  {
    UniversalURI coded(7, Str("uris_test_coded"), Units::METER);
    // Were the copy treated as registered, its destruction would tell the directory to forget an
    // entry while the catalogue's own object is still alive.
    UniversalURI copy(UniversalURI::DEPTH);
    ElementURI plain(Str("CTD"), Str("temperature"));
  }
  EXPECT_TRUE(Forgotten.empty());
}

TEST_F(DirectoryHookupTest, AttachingWithoutForgetKeepsTheForgetFunction) {
  ElementURI::AttachDirectory(&RecordCodify, &AnswerFind, &RecordForget);
  // The form with two arguments leaves the forget function alone, so code that knows only codify
  // and find cannot switch forgetting off by accident.
  ElementURI::AttachDirectory(&RecordCodify, &AnswerFind);
  EXPECT_EQ(&RecordForget, ElementURI::GetForgetFunction());
  ElementURI::RestoreDirectory(nullptr, nullptr);
  EXPECT_EQ(&RecordForget, ElementURI::GetForgetFunction());
  { UniversalURI local(Str("uris_test_still_forgotten"), Units::METER); }
  // Codify and find are detached here, yet the destroyed universal is still reported: forgetting
  // depends only on its own function being set.
  EXPECT_EQ(1u, Forgotten.size());
  // Detaching with the forget form removes it.
  ElementURI::AttachDirectory(nullptr, nullptr, nullptr);
  EXPECT_EQ(nullptr, ElementURI::GetForgetFunction());
  { UniversalURI local(Str("uris_test_not_forgotten"), Units::METER); }
  // The count has not moved from 1, so the second universal was destroyed without a call.
  EXPECT_EQ(1u, Forgotten.size());
}

}  // namespace
