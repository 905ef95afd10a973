// The slate directory: registration by code and key (shared records, taken codes, the catalogue
// taking a log's code), the slate's own name, coded names for loggers, data elements, clearing and
// uninitialising, and the re-emission of the directory to a writer and the slate's logger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataAccess.h"
#include "data/DataElement.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/SimpleDataElement.h"
#include "data/Slate.h"
#include "data/UniversalURI.h"
#include "format/DirectoryEntry.h"
#include "dispatch/LogQueue.h"
#include "dispatch/LogWriter.h"
#include "dispatch/Logger.h"
#include "support/MemoryStreams.h"
#include "units/Units.h"
#include "io/CodedStr.h"

namespace {

using testing_support::MemoryOutStream;

// The value an object carries while it has no code. Valid codes run from 0 to 16382, so it is
// never a slot in the directory.
const unsigned short NO_CODE = 16383;

std::string Text(const Str& s) { return std::string(s.data(), s.length()); }

// A record of owner 3 with no universal code, for a 4-byte float in metres. Element and type can
// be varied because they are part of the key that decides whether two records are the same. The
// tests pass the result straight to RegisterDataAccess and do not delete it.
DataAccess* NewAccess(unsigned short code, unsigned short element = 0x12,
                      DataAccessor::AccessorType type = DataAccessor::DATA_WRITER) {
  return new DataAccess(3, element, NO_CODE, &Units::METER, FLOAT4, 4, type, code);
}

// The texts of the directory entries queued through the slate's logger, in order; the queue is
// emptied.
std::vector<std::string> DrainQueuedDirectory() {
  std::vector<std::string> texts;
  // pop hands over the entry, so each one is deleted here, entries of other kinds included; those
  // leave no trace in the result.
  while (LogEntry* entry = LogQueue::Instance().pop()) {
    if (entry->getType() == LogEntry::DIRECTORY_LOG_ENTRY) {
      texts.push_back(Text(entry->toString(nullptr)));
    }
    delete entry;
  }
  return texts;
}

// Records the text and the binary record of every entry it is given (entries are released right
// after the call, so nothing else is kept).
class CapturingWriter : public LogWriter {
public:
  // The stream and the time base are made anew for each entry, so a record does not depend on the
  // entries written before it. The byte count is passed back as the encoder gave it.
  unsigned write(const LogEntry* entry, const Unit* unit) override {
    texts.push_back(Text(entry->toString(unit)));
    MemoryOutStream out;
    Timestamp timeBase = Timestamp::NOT_SET_TIME;
    const unsigned bytes = entry->write(timeBase, out);
    records += out.bytes();
    return bytes;
  }
  std::vector<std::string> texts;
  std::string records;
};

// Every test starts from an empty directory holding the catalogue without codes, attached to the
// catalogue again (other tests of this program detach it), with nothing queued.
class SlateTest : public ::testing::Test {
protected:
  // Runs on both sides of a test because the slate, the catalogue objects and the queue are shared
  // by the whole process.
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  // The switches go off first, since with directory writes enabled a registration takes a code and
  // queues an entry at once. ClearDirectory empties the registry, AttachDirectory registers the
  // catalogue again, and Uninitialize then takes back codes that catalogue objects may hold from
  // an earlier test. The queue is cleared last to catch whatever these steps left in it.
  static void Reset() {
    Slate::DirectoryWritesEnabled_ = false;
    Slate::DirectoryWritesSimulated_ = false;
    Slate::ClearDirectory();
    ElementURI::AttachDirectory(&Slate::CodifyElementURI, &Slate::FindElementURI);
    Slate::Uninitialize();
    LogQueue::Instance().clear(true);
  }
};

// ---- the slate's own name ----

TEST_F(SlateTest, SlateNameHoldsCodeZeroOutsideTheCodeArray) {
  CodedStr* slate = Slate::FindCodedName(Str("Slate"));
  ASSERT_NE(nullptr, slate);
  EXPECT_EQ(0, slate->getCode());
  // The name has code 0 but its slot stays empty, and the next free code is not raised either. A
  // log's own record for the name or a WriteDirectory with a writer fills the slot later.
  EXPECT_EQ(nullptr, Slate::GetName(0));
  EXPECT_EQ(0, Slate::NextNameCode_);
  EXPECT_EQ(slate, &Slate::GetLogger().getFacility());
}

TEST_F(SlateTest, ClearDirectoryKeepsSlateWithCodeZero) {
  // Nav is there to show that ordinary names go, while the slate's own name comes through with its
  // code and remains the facility of the slate's logger.
  ASSERT_NE(nullptr, Slate::RegisterCodedName(new CodedStr(Str("Nav"), 4)));
  Slate::ClearDirectory();
  EXPECT_EQ(nullptr, Slate::GetName(0));
  EXPECT_EQ(nullptr, Slate::GetName(4));
  EXPECT_EQ(nullptr, Slate::FindCodedName(Str("Nav")));
  CodedStr* slate = Slate::FindCodedName(Str("Slate"));
  ASSERT_NE(nullptr, slate);
  EXPECT_EQ(0, slate->getCode());
  EXPECT_EQ(slate, &Slate::GetLogger().getFacility());
}

TEST_F(SlateTest, SlateNameFromALogTakesItsSlot) {
  CodedStr* slate = Slate::FindCodedName(Str("Slate"));
  // The name is known already, so the registered object is returned instead of the new one and is
  // placed in slot 0.
  EXPECT_EQ(slate, Slate::RegisterCodedName(new CodedStr(Str("Slate"), 0)));
  EXPECT_EQ(slate, Slate::GetName(0));
}

// ---- names ----

TEST_F(SlateTest, RegistersNamesByCodeAndName) {
  CodedStr* nav = Slate::RegisterCodedName(new CodedStr(Str("Nav"), 0x1F));
  ASSERT_NE(nullptr, nav);
  EXPECT_EQ("Nav", Text(*nav));
  EXPECT_EQ(nav, Slate::GetName(0x1F));
  EXPECT_EQ(nav, Slate::FindCodedName(Str("Nav")));
  // The next code is one above the highest registered, 0x1F + 1.
  EXPECT_EQ(0x20, Slate::NextNameCode_);
  // A lower code does not lower the next code.
  ASSERT_NE(nullptr, Slate::RegisterCodedName(new CodedStr(Str("CTD"), 2)));
  EXPECT_EQ(0x20, Slate::NextNameCode_);
}

TEST_F(SlateTest, NameWithATakenCodeIsRefused) {
  CodedStr* nav = Slate::RegisterCodedName(new CodedStr(Str("Nav"), 5));
  ASSERT_NE(nullptr, nav);
  // A refusal leaves nothing behind: CTD is not found by name either, Nav keeps slot 5, and the
  // next code stays at 6.
  EXPECT_EQ(nullptr, Slate::RegisterCodedName(new CodedStr(Str("CTD"), 5)));
  EXPECT_EQ(nav, Slate::GetName(5));
  EXPECT_EQ("Nav", Text(*Slate::GetName(5)));
  EXPECT_EQ(nullptr, Slate::FindCodedName(Str("CTD")));
  EXPECT_EQ(6, Slate::NextNameCode_);
}

TEST_F(SlateTest, CodesOutsideTheCodeSpaceAreRefused) {
  // 16383 marks a missing code and 0x4000 is the first value beyond it. Names, access records and
  // identifiers share this range, and a null pointer is answered with null.
  EXPECT_EQ(nullptr, Slate::RegisterCodedName(new CodedStr(Str("Nav"), NO_CODE)));
  EXPECT_EQ(nullptr, Slate::RegisterCodedName(new CodedStr(Str("Nav"), 0x4000)));
  EXPECT_EQ(nullptr, Slate::RegisterCodedName(new CodedStr(Str("Nav"), 0xFFFF)));
  EXPECT_EQ(nullptr, Slate::FindCodedName(Str("Nav")));
  EXPECT_EQ(0, Slate::NextNameCode_);
  EXPECT_EQ(nullptr, Slate::RegisterDataAccess(NewAccess(NO_CODE)));
  EXPECT_EQ(nullptr, Slate::RegisterElementURI(new ElementURI(0x5000, "Nav", "depth")));
  EXPECT_EQ(0u, Slate::GetElementURICount());
  EXPECT_EQ(nullptr, Slate::RegisterDataAccess(nullptr));
  EXPECT_EQ(nullptr, Slate::RegisterElementURI(nullptr));
  EXPECT_EQ(nullptr, Slate::RegisterCodedName(nullptr));
}

TEST_F(SlateTest, HighestCodeIsAccepted) {
  CodedStr* name = Slate::RegisterCodedName(new CodedStr(Str("Last"), 16382));
  ASSERT_NE(nullptr, name);
  EXPECT_EQ(name, Slate::GetName(16382));
  // One above the highest code is 16383, which is itself no valid code, so the numbering has
  // reached its end.
  EXPECT_EQ(16383, Slate::NextNameCode_);
}

TEST_F(SlateTest, GetCodedNameCreatesANameWithoutCode) {
  EXPECT_EQ(nullptr, Slate::FindCodedName(Str("slate_test_facility")));
  // GetCodedName creates what it does not find, whereas FindCodedName just looks. The new name has
  // no code and therefore no slot until a log or WriteDirectory gives it one.
  CodedStr* facility = Slate::GetCodedName(Str("slate_test_facility"));
  ASSERT_NE(nullptr, facility);
  EXPECT_EQ(NO_CODE, facility->getCode());
  EXPECT_EQ(facility, Slate::GetCodedName(Str("slate_test_facility")));
  EXPECT_EQ(facility, Slate::FindCodedName(Str("slate_test_facility")));
  EXPECT_EQ(nullptr, Slate::GetName(NO_CODE));
  // A log's record for the name gives the same object its code.
  EXPECT_EQ(facility, Slate::RegisterCodedName(new CodedStr(Str("slate_test_facility"), 9)));
  EXPECT_EQ(9, facility->getCode());
  EXPECT_EQ(facility, Slate::GetName(9));
}

TEST_F(SlateTest, NamesOutliveClearDirectory) {
  // Loggers hold their facility names; clearing the directory must not pull them away.
  CodedStr* facility = Slate::GetCodedName(Str("slate_test_kept"));
  // One name has no code and the other has slot 3, as both kinds have to stay readable through old
  // pointers after the clear.
  CodedStr* logged = Slate::RegisterCodedName(new CodedStr(Str("slate_test_logged"), 3));
  Logger logger(facility);
  Slate::ClearDirectory();
  EXPECT_EQ("slate_test_kept", Text(logger.getFacility()));
  EXPECT_EQ("slate_test_logged", Text(*logged));
  EXPECT_EQ(nullptr, Slate::FindCodedName(Str("slate_test_kept")));
  CodedStr* again = Slate::GetCodedName(Str("slate_test_kept"));
  // The old object is still alive, so its address cannot have been reused and a different pointer
  // proves a new object.
  EXPECT_NE(facility, again);
}

TEST_F(SlateTest, ReleasingRetiredNamesKeepsTheLiveOnes) {
  // Once every logger of the past run is gone, its names go; the slate's own name and the names
  // registered since stay usable.
  Slate::GetCodedName(Str("slate_test_past"));
  ASSERT_NE(nullptr, Slate::RegisterCodedName(new CodedStr(Str("slate_test_logged"), 3)));
  Slate::ClearDirectory();
  CodedStr* current = Slate::RegisterCodedName(new CodedStr(Str("slate_test_current"), 3));
  ASSERT_NE(nullptr, current);
  // Frees the names that ClearDirectory set aside. Pointers to them are invalid from here on, so
  // the call belongs after the last logger that uses one; this test keeps none.
  Slate::ReleaseRetiredNames();
  CodedStr* slate = Slate::FindCodedName(Str("Slate"));
  ASSERT_NE(nullptr, slate);
  EXPECT_EQ(0, slate->getCode());
  EXPECT_EQ(slate, &Slate::GetLogger().getFacility());
  EXPECT_EQ("Slate", Text(Slate::GetLogger().getFacility()));
  EXPECT_EQ(current, Slate::GetName(3));
  EXPECT_EQ("slate_test_current", Text(*current));
  EXPECT_EQ(nullptr, Slate::FindCodedName(Str("slate_test_past")));
  EXPECT_EQ(NO_CODE, Slate::GetCodedName(Str("slate_test_past"))->getCode());
}

// ---- access records ----

TEST_F(SlateTest, EqualAccessRecordsShareOneObject) {
  DataAccess* first = Slate::RegisterDataAccess(NewAccess(5));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(6, Slate::NextDataAccessCode_);
  // Same key under another code: the first object is returned and now answers to codes 5 and 9.
  // Its own code is the latest one, 9, and the next code follows from it.
  DataAccess* second = Slate::RegisterDataAccess(NewAccess(9));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, Slate::GetDataAccess(5));
  EXPECT_EQ(first, Slate::GetDataAccess(9));
  EXPECT_EQ(9, first->getCode());
  EXPECT_EQ(10, Slate::NextDataAccessCode_);
  // Counts distinct access records: two registrations gave one object, and the catalogue's
  // identifiers do not add to it.
  EXPECT_EQ(1u, Slate::GetElementURICount());
}

TEST_F(SlateTest, AccessRecordsDifferingInKeyAreSeparate) {
  DataAccess* writer = Slate::RegisterDataAccess(NewAccess(1));
  // Codes aside, this differs from the first in the accessor type alone and the next one in the
  // element code alone; either is enough for a record of its own.
  DataAccess* reader = Slate::RegisterDataAccess(NewAccess(2, 0x12, DataAccessor::DATA_READER));
  DataAccess* other = Slate::RegisterDataAccess(NewAccess(3, 0x13));
  ASSERT_NE(nullptr, writer);
  EXPECT_NE(writer, reader);
  EXPECT_NE(writer, other);
  EXPECT_NE(reader, other);
  EXPECT_EQ(3u, Slate::GetElementURICount());
  // The unit, precision and interpolation flag are not part of the key.
  DataAccess* sameKey = Slate::RegisterDataAccess(
      new DataAccess(3, 0x12, NO_CODE, &Units::CELSIUS, FLOAT4, 4, DataAccessor::DATA_WRITER, 4,
                     true, Logger::TIME_PRECISION_MILLIS));
  EXPECT_EQ(writer, sameKey);
  // The first registration wins: the record keeps METER although the later one named CELSIUS.
  EXPECT_EQ(&Units::METER, writer->getUnit());
  EXPECT_EQ(3u, Slate::GetElementURICount());
}

TEST_F(SlateTest, AccessRecordWithATakenCodeIsRefused) {
  DataAccess* first = Slate::RegisterDataAccess(NewAccess(5));
  // Another key cannot take code 5. The same key is refused below as well when it brings the same
  // code, while EqualAccessRecordsShareOneObject shows it accepted with a new one.
  EXPECT_EQ(nullptr, Slate::RegisterDataAccess(NewAccess(5, 0x40)));
  EXPECT_EQ(first, Slate::GetDataAccess(5));
  EXPECT_EQ(0x12, Slate::GetDataAccess(5)->getElementCode());
  EXPECT_EQ(1u, Slate::GetElementURICount());
  // Registering the same record again (a directory met twice) is refused too.
  EXPECT_EQ(nullptr, Slate::RegisterDataAccess(NewAccess(5)));
  EXPECT_EQ(6, Slate::NextDataAccessCode_);
}

TEST_F(SlateTest, LookupsOfUnknownCodesGiveNull) {
  ASSERT_NE(nullptr, Slate::RegisterDataAccess(NewAccess(5)));
  // Picked around the limits: below, beside and above the one used code, the highest valid code,
  // and three values outside the range. Lookups must answer these with null and not index past the
  // slots.
  const unsigned short codes[] = {0, 4, 6, 100, 16382, NO_CODE, 0x4000, 0xFFFF};
  for (unsigned short code : codes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(nullptr, Slate::GetDataAccess(code));
    EXPECT_EQ(nullptr, Slate::GetName(code));
    EXPECT_EQ(nullptr, Slate::GetElementURI(code));
    EXPECT_EQ(nullptr, Slate::GetElement(code));
  }
}

// ---- element identifiers ----

TEST_F(SlateTest, CatalogueIsRegisteredWithoutCodes) {
  EXPECT_EQ(&UniversalURI::DEPTH, Slate::FindElementURI(Str("depth")));
  EXPECT_EQ(&UniversalURI::DEPTH, ElementURI::FindURI("depth"));
  EXPECT_EQ(&UniversalURI::LOCATION_FIX, UniversalURI::FindURI("location_fix"));
  EXPECT_EQ(NO_CODE, Slate::GetElementURICode(Str("depth")));
  EXPECT_EQ(0, Slate::NextElementURICode_);
}

TEST_F(SlateTest, CatalogueObjectTakesTheLogsCode) {
  // The catalogue's own object is returned, not the new one, and takes the code. Code that refers
  // to UniversalURI::DEPTH directly thus sees the log's numbering, while the unit stays the
  // catalogue's.
  ElementURI* registered = Slate::RegisterElementURI(new UniversalURI(0x12, Str("depth")));
  EXPECT_EQ(&UniversalURI::DEPTH, registered);
  EXPECT_EQ(0x12, UniversalURI::DEPTH.getCode());
  EXPECT_EQ(&UniversalURI::DEPTH, Slate::GetElementURI(0x12));
  EXPECT_EQ(0x12, Slate::GetElementURICode(Str("depth")));
  EXPECT_EQ(0x13, Slate::NextElementURICode_);
  EXPECT_EQ(&Units::METER, &UniversalURI::DEPTH.getUnit());
}

TEST_F(SlateTest, RegistersComponentIdentifiers) {
  // Component and variable are joined with a dot, giving Nav.depth. It is an identifier but no
  // universal, which is why UniversalURI::FindURI gives null for it.
  ElementURI* read = new ElementURI(0x30, "Nav", "depth");
  EXPECT_EQ(read, Slate::RegisterElementURI(read));
  EXPECT_EQ(read, Slate::GetElementURI(0x30));
  EXPECT_EQ(read, Slate::FindElementURI(Str("Nav.depth")));
  EXPECT_EQ(read, Slate::GetElementURI(ElementURI::Create("Nav", "depth")));
  EXPECT_EQ(read, ElementURI::FindURI("Nav.depth"));
  EXPECT_EQ(nullptr, UniversalURI::FindURI("Nav.depth"));
  EXPECT_EQ(0x30, Slate::GetElementURICode(Str("Nav.depth")));
  // Another identifier with the same code is refused.
  EXPECT_EQ(nullptr, Slate::RegisterElementURI(new ElementURI(0x30, "CTD", "temperature")));
  EXPECT_EQ(read, Slate::GetElementURI(0x30));
  Slate::ClearDirectory();  // the slate does not own identifiers
  delete read;
}

TEST_F(SlateTest, ElementURICodeOfAnUnknownName) {
  EXPECT_EQ(NO_CODE, Slate::GetElementURICode(Str("No.such")));
  EXPECT_EQ(NO_CODE, Slate::GetElementURICode(Str("")));
  EXPECT_EQ(nullptr, Slate::FindElementURI(Str("No.such")));
}

TEST_F(SlateTest, CodifyGivesTheCodeKnownForTheName) {
  UniversalURI* read = new UniversalURI(0x33, Str("slate_test_coded"));
  ASSERT_EQ(read, Slate::RegisterElementURI(read));
  {
    // This constructor reports to the slate through CodifyElementURI, attached in Reset. The name
    // is known with 0x33, so the new object takes that code and the directory goes on pointing to
    // the first.
    UniversalURI late(Str("slate_test_coded"), Units::METER);
    EXPECT_EQ(0x33, late.getCode());
    EXPECT_EQ(read, Slate::FindElementURI(Str("slate_test_coded")));
  }
  Slate::ClearDirectory();
  delete read;
}

TEST_F(SlateTest, CodifyRegistersANewNameWithoutCode) {
  {
    // An unknown name registers the object itself, without a code. The directory then holds a
    // pointer to a local.
    UniversalURI late(Str("slate_test_new"), Units::METER);
    EXPECT_EQ(NO_CODE, late.getCode());
    EXPECT_EQ(&late, Slate::FindElementURI(Str("slate_test_new")));
    EXPECT_EQ(&late, UniversalURI::FindURI("slate_test_new"));
    Slate::ClearDirectory();  // before it goes away
  }
  EXPECT_EQ(nullptr, Slate::FindElementURI(Str("slate_test_new")));
}

// The texts of the directory entries that a pass without writer queues for the identifiers.
std::vector<std::string> AnnouncedIdentifiers() {
  // Without a writer the pass gives codes to what has none and queues an entry for each, so
  // identifiers already coded do not appear. Calling this changes the directory and empties the
  // queue.
  Slate::WriteDirectory(nullptr, false);
  std::vector<std::string> identifiers;
  for (const std::string& text : DrainQueuedDirectory()) {
    if (text.compare(0, 8, "ELEMENT ") == 0) identifiers.push_back(text);
  }
  return identifiers;
}

bool Mentions(const std::vector<std::string>& texts, const std::string& name) {
  for (const std::string& text : texts) {
    if (text.find(name) != std::string::npos) return true;
  }
  return false;
}

TEST_F(SlateTest, DestroyedUniversalLeavesTheDirectory) {
  {
    UniversalURI local(Str("slate_test_local"), Units::METER);
    ASSERT_EQ(&local, Slate::FindElementURI(Str("slate_test_local")));
    // A log's element records give the registered object their codes; it is reachable by both.
    ASSERT_EQ(&local, Slate::RegisterElementURI(new UniversalURI(0x21, Str("slate_test_local"))));
    // A second code for the same object adds a slot and keeps the first, so the destructor has two
    // slots to clear.
    ASSERT_EQ(&local, Slate::RegisterElementURI(new UniversalURI(0x22, Str("slate_test_local"))));
    ASSERT_EQ(&local, Slate::GetElementURI(0x21));
  }
  EXPECT_EQ(nullptr, Slate::FindElementURI(Str("slate_test_local")));
  EXPECT_EQ(nullptr, UniversalURI::FindURI("slate_test_local"));
  EXPECT_EQ(NO_CODE, Slate::GetElementURICode(Str("slate_test_local")));
  EXPECT_EQ(nullptr, Slate::GetElementURI(0x21));
  EXPECT_EQ(nullptr, Slate::GetElementURI(0x22));
  // Nor is it in the registration order any more.
  std::vector<std::string> announced = AnnouncedIdentifiers();
  // No catalogue identifier had a code, so the pass announces each once; a larger number would
  // mean that the destroyed object was still listed.
  EXPECT_EQ(UniversalURI::CATALOGUE_SIZE, announced.size());
  EXPECT_FALSE(Mentions(announced, "slate_test_local"));
  // Its codes are free again.
  ElementURI* read = new ElementURI(0x21, "Nav", "depth");
  EXPECT_EQ(read, Slate::RegisterElementURI(read));
  Slate::ClearDirectory();
  delete read;
}

TEST_F(SlateTest, DestroyedTwinOfACatalogueNameLeavesTheCatalogueEntry) {
  {
    // Registered in order only: the name already belongs to the catalogue's depth.
    UniversalURI twin(Str("depth"), Units::CENTIMETER);
    // The name stays with its first holder. Destroying the twin must therefore go by object and
    // not by name, or it would take the catalogue's depth out of the directory.
    EXPECT_EQ(&UniversalURI::DEPTH, Slate::FindElementURI(Str("depth")));
  }
  EXPECT_EQ(&UniversalURI::DEPTH, Slate::FindElementURI(Str("depth")));
  std::vector<std::string> announced = AnnouncedIdentifiers();
  EXPECT_EQ(UniversalURI::CATALOGUE_SIZE, announced.size());
  EXPECT_EQ(&UniversalURI::DEPTH, Slate::GetElementURI(UniversalURI::DEPTH.getCode()));
}

TEST_F(SlateTest, ForgettingAnIdentifierTheSlateDoesNotHoldChangesNothing) {
  ElementURI stranger(Str(""), Str("depth"));
  Slate::ForgetElementURI(&stranger);
  Slate::ForgetElementURI(nullptr);
  EXPECT_EQ(&UniversalURI::DEPTH, Slate::FindElementURI(Str("depth")));
  EXPECT_EQ(UniversalURI::CATALOGUE_SIZE, AnnouncedIdentifiers().size());
}

TEST_F(SlateTest, CodifyingTwiceRegistersOnce) {
  // depth is registered since Reset; a second place in the registration order would show up as a
  // second announcement.
  Slate::CodifyElementURI(&UniversalURI::DEPTH);
  Slate::CodifyElementURI(nullptr);
  Slate::WriteDirectory(nullptr, false);
  std::vector<std::string> texts = DrainQueuedDirectory();
  int depth = 0;
  for (const std::string& text : texts) {
    // The leading space ties the match to the whole name: "ELEMENT 5 depth" counts, while
    // Nav.depth or a name ending in _depth does not.
    if (text.size() > 6 && text.compare(text.size() - 6, 6, " depth") == 0) ++depth;
  }
  EXPECT_EQ(1, depth);
}

TEST_F(SlateTest, ClearDirectoryUnregistersTheCatalogue) {
  Slate::ClearDirectory();
  EXPECT_EQ(nullptr, Slate::FindElementURI(Str("depth")));
  EXPECT_EQ(nullptr, UniversalURI::FindURI("depth"));
  EXPECT_EQ("depth", Text(UniversalURI::DEPTH));  // the object itself survives
}

// ---- data elements ----

TEST_F(SlateTest, NewDataElementHoldsAValueOfTypeAndUnit) {
  ElementURI* uri = Slate::RegisterElementURI(new ElementURI(0x21, "Nav", "depth"));
  ASSERT_NE(nullptr, uri);
  EXPECT_EQ(nullptr, Slate::GetElement(0x21));
  DataElement* element =
      Slate::NewDataElement(*uri, nullptr, Units::METER, FLOAT4, DataElement::NO_ACCURACY);
  ASSERT_NE(nullptr, element);
  EXPECT_NE(nullptr, dynamic_cast<SimpleDataElement*>(element));
  EXPECT_EQ("Nav.depth", Text(element->getUri()));
  EXPECT_EQ(0x21, element->getUri().getCode());
  EXPECT_FLOAT_EQ(3.25e30f, element->getAccuracy());
  ASSERT_NE(nullptr, element->getDataValue());
  EXPECT_EQ(FLOAT4, element->getDataValue()->getBinaryType());
  EXPECT_EQ(&Units::METER, &element->getDataValue()->getUnit());
  EXPECT_EQ(element, Slate::GetElement(0x21));
  EXPECT_EQ(element, Slate::GetElement(*uri));
  // The identifier has an element already, so that one is returned and the INT4 asked for here is
  // not applied; the value stays FLOAT4.
  EXPECT_EQ(element, Slate::NewDataElement(*uri, nullptr, Units::CELSIUS, INT4, 1.0f));
  EXPECT_EQ(FLOAT4, element->getDataValue()->getBinaryType());
  // Comes before the delete, since the directory holds the pointer and does not own the
  // identifier.
  Slate::ClearDirectory();
  EXPECT_EQ(nullptr, Slate::GetElement(*uri));
  delete uri;
}

TEST_F(SlateTest, DataElementOfAnUnregisteredIdentifier) {
  ElementURI uri = ElementURI::Create("CTD", "temperature");
  EXPECT_EQ(nullptr, Slate::GetElement(uri));
  DataElement* element = Slate::NewDataElement(uri, nullptr, Units::CELSIUS, DOUBLE8, 0.5f);
  ASSERT_NE(nullptr, element);
  EXPECT_EQ(element, Slate::GetElement(uri));
  // An element without a code is not filed under 16383, so this lookup finds nothing although the
  // element exists.
  EXPECT_EQ(nullptr, Slate::GetElement(NO_CODE));
  EXPECT_EQ(DOUBLE8, element->getDataValue()->getBinaryType());
}

TEST_F(SlateTest, SimpleDataElementOwnsItsValue) {
  SimpleDataElement element(ElementURI::Create("CTD", "temperature"),
                            Units::CELSIUS.dataValue(FLOAT4));
  EXPECT_FLOAT_EQ(DataElement::NO_ACCURACY, element.getAccuracy());
  element.setAccuracy(0.25f);
  EXPECT_FLOAT_EQ(0.25f, element.getAccuracy());
  ASSERT_NE(nullptr, element.getDataValue());
  SimpleDataElement empty(ElementURI::Create("CTD", "none"), nullptr, 1.0f);
  EXPECT_EQ(nullptr, empty.getDataValue());
}

// ---- clearing and uninitialising ----

TEST_F(SlateTest, ClearDirectoryForgetsEverything) {
  Slate::RegisterCodedName(new CodedStr(Str("Nav"), 4));
  ElementURI* uri = Slate::RegisterElementURI(new ElementURI(7, "Nav", "depth"));
  Slate::RegisterDataAccess(NewAccess(8));
  Slate::NewDataElement(*uri, nullptr, Units::METER, FLOAT4, 1.0f);
  // Set by hand so that the check below sees ClearDirectory reset it.
  Slate::DirectoryRead_ = true;
  Slate::ClearDirectory();
  EXPECT_EQ(nullptr, Slate::GetName(4));
  EXPECT_EQ(nullptr, Slate::GetElementURI(7));
  EXPECT_EQ(nullptr, Slate::GetDataAccess(8));
  EXPECT_EQ(nullptr, Slate::GetElement(*uri));
  EXPECT_EQ(nullptr, Slate::FindElementURI(Str("Nav.depth")));
  EXPECT_EQ(0u, Slate::GetElementURICount());
  EXPECT_EQ(0, Slate::NextNameCode_);
  EXPECT_EQ(0, Slate::NextElementURICode_);
  EXPECT_EQ(0, Slate::NextDataAccessCode_);
  EXPECT_FALSE(Slate::DirectoryRead_);
  // The codes are free again.
  EXPECT_NE(nullptr, Slate::RegisterCodedName(new CodedStr(Str("CTD"), 4)));
  EXPECT_NE(nullptr, Slate::RegisterDataAccess(NewAccess(8)));
  Slate::ClearDirectory();
  delete uri;
}

TEST_F(SlateTest, ForgetValuesDropsTheElementsAndKeepsTheDirectory) {
  CodedStr* nav = Slate::RegisterCodedName(new CodedStr(Str("Nav"), 4));
  ElementURI* uri = Slate::RegisterElementURI(new ElementURI(7, "Nav", "depth"));
  DataAccess* access = Slate::RegisterDataAccess(NewAccess(8));
  DataElement* element = Slate::NewDataElement(*uri, nullptr, Units::METER, DOUBLE8, 1.0f);
  ASSERT_NE(nullptr, element);
  // 42 is a mark to recognise the old value by; a fresh element that delivered it would have kept
  // state across ForgetValues.
  ASSERT_TRUE(element->getDataValue()->setFrom(Units::METER, 42.0));
  Slate::DirectoryRead_ = true;
  Slate::ForgetValues();
  EXPECT_EQ(nullptr, Slate::GetElement(*uri));
  // Names, identifiers and access records keep their slots, unlike after ClearDirectory, and the
  // directory still counts as read.
  EXPECT_EQ(nav, Slate::GetName(4));
  EXPECT_EQ(uri, Slate::GetElementURI(7));
  EXPECT_EQ(access, Slate::GetDataAccess(8));
  EXPECT_TRUE(Slate::DirectoryRead_);
  // The element made afresh holds no value of the old one.
  DataElement* fresh = Slate::NewDataElement(*uri, nullptr, Units::METER, DOUBLE8, 1.0f);
  ASSERT_NE(nullptr, fresh);
  double value = 0.0;
  fresh->getDataValue()->copyTo(Units::METER, value);
  EXPECT_NE(42.0, value);
  Slate::ClearDirectory();
  delete uri;
}

TEST_F(SlateTest, UninitializeTakesEveryCodeBack) {
  CodedStr* nav = Slate::RegisterCodedName(new CodedStr(Str("Nav"), 4));
  ElementURI* depth = Slate::RegisterElementURI(new UniversalURI(0x12, Str("depth")));
  DataAccess* access = Slate::RegisterDataAccess(NewAccess(8));
  // The counterpart to ClearDirectory: objects stay registered by name or key and lose their
  // codes, except the slate's own name, which keeps 0.
  Slate::Uninitialize();
  EXPECT_EQ(NO_CODE, nav->getCode());
  EXPECT_EQ(NO_CODE, depth->getCode());
  EXPECT_EQ(NO_CODE, access->getCode());
  EXPECT_EQ(0, Slate::FindCodedName(Str("Slate"))->getCode());
  EXPECT_EQ(0, Slate::NextNameCode_);
  EXPECT_EQ(0, Slate::NextElementURICode_);
  EXPECT_EQ(0, Slate::NextDataAccessCode_);
  // Still registered by key.
  EXPECT_EQ(nav, Slate::FindCodedName(Str("Nav")));
  EXPECT_EQ(depth, Slate::FindElementURI(Str("depth")));
}

// ---- writing the directory ----

TEST_F(SlateTest, WriteDirectoryWithoutWriterCodesAndQueuesWhatHasNoCode) {
  Slate::RegisterCodedName(new CodedStr(Str("Nav"), 5));
  CodedStr* facility = Slate::GetCodedName(Str("slate_test_facility"));
  Slate::RegisterElementURI(new UniversalURI(0x40, Str("depth")));
  DataAccess* access = Slate::RegisterDataAccess(NewAccess(3));
  DataAccess* uncoded = Slate::RegisterDataAccess(NewAccess(4, 0x41));
  // Puts the record back among the uncoded ones. The next code is already 5, so the pass gives it
  // 5 and not 4 again.
  uncoded->setCode(NO_CODE);

  Slate::WriteDirectory(nullptr, false);

  EXPECT_EQ(6, facility->getCode());
  EXPECT_EQ(facility, Slate::GetName(6));
  EXPECT_EQ(3, access->getCode());
  EXPECT_EQ(5, uncoded->getCode());  // above every code present
  EXPECT_EQ(uncoded, Slate::GetDataAccess(5));
  std::vector<std::string> texts = DrainQueuedDirectory();
  // The facility, every catalogue universal but depth, and the uncoded record; in that order.
  ASSERT_EQ(1u + (UniversalURI::CATALOGUE_SIZE - 1) + 1u, texts.size());
  // Follows Nav's 5. The slate's own name is missing from the list: it has code 0, and a pass
  // without a writer queues just what has no code.
  EXPECT_EQ("NAME 6 slate_test_facility", texts.front());
  // Codes continue above depth's, the highest present.
  EXPECT_EQ("ELEMENT 41 acoustic_contact_address", texts[1]);
  // Codes are printed in hexadecimal: depth has 0x40, so these are 0x41 and 0x42.
  EXPECT_EQ("ELEMENT 42 acoustic_contact_direction_vehicle_frame", texts[2]);
  EXPECT_EQ(
      "ACCESSOR <a code=0005 owner=0003 element=0041 universal=3FFF unitName=\"meter\""
      " type=0F size=0004 rw=01",
      texts.back());
  EXPECT_EQ(0x40, UniversalURI::DEPTH.getCode());
  EXPECT_EQ(&UniversalURI::ACOUSTIC_CONTACT_ADDRESS_READING, Slate::GetElementURI(0x41));
  // Gaps below the highest code are left empty, not filled.
  EXPECT_EQ(nullptr, Slate::GetElementURI(0));
}

TEST_F(SlateTest, WriteDirectoryToAWriterWritesWhatOccupiesItsSlot) {
  Slate::ClearDirectory();  // without the catalogue
  CodedStr* nav = Slate::RegisterCodedName(new CodedStr(Str("Nav"), 1));
  CodedStr* facility = Slate::GetCodedName(Str("slate_test_facility"));
  ElementURI* uri = Slate::RegisterElementURI(new ElementURI(2, "Nav", "depth"));
  Slate::RegisterDataAccess(NewAccess(3, 2));

  CapturingWriter writer;
  // With a writer the pass writes what already sits in its slot, in the order names, identifiers,
  // access records; what gets its slot during this pass goes to the queue instead.
  Slate::WriteDirectory(&writer, false);

  // Slate (code 0, not in its slot) and the new facility are put into their slots and queued.
  const std::vector<std::string> written = {
      "NAME 1 Nav", "ELEMENT 2 Nav.depth",
      "ACCESSOR <a code=0003 owner=0003 element=0002 universal=3FFF unitName=\"meter\" type=0F"
      " size=0004 rw=01"};
  EXPECT_EQ(written, writer.texts);
  EXPECT_EQ(
      "*n code=0001 name=\"Nav\"\n"
      "*e code=0002 elementURI=\"Nav.depth\" type=00\n"
      "*a code=0003 owner=0003 element=0002 universal=3FFF unitName=\"meter\" type=0F size=0004"
      " fl=01\n",
      writer.records);
  const std::vector<std::string> queued = {"NAME 0 Slate", "NAME 2 slate_test_facility"};
  EXPECT_EQ(queued, DrainQueuedDirectory());
  // Both queued names now occupy their slots; the facility got 2 because Nav holds 1.
  EXPECT_EQ(Slate::FindCodedName(Str("Slate")), Slate::GetName(0));
  EXPECT_EQ(facility, Slate::GetName(2));
  EXPECT_EQ(nav, Slate::GetName(1));

  // Everything is in its slot now: a second pass writes all of it and queues nothing.
  CapturingWriter again;
  Slate::WriteDirectory(&again, false);
  // Names come in code order, followed by the identifier and the access record as before.
  const std::vector<std::string> all = {"NAME 0 Slate", "NAME 1 Nav",
                                        "NAME 2 slate_test_facility", written[1], written[2]};
  EXPECT_EQ(all, again.texts);
  EXPECT_TRUE(DrainQueuedDirectory().empty());
  Slate::ClearDirectory();
  delete uri;
}

TEST_F(SlateTest, ForcedWriteDirectoryQueuesEverything) {
  Slate::ClearDirectory();
  Slate::RegisterCodedName(new CodedStr(Str("Nav"), 1));
  Slate::RegisterDataAccess(NewAccess(3, 2));
  CapturingWriter writer;
  // Forced, the pass queues even what has its code and slot, and the writer gets nothing.
  Slate::WriteDirectory(&writer, true);
  EXPECT_TRUE(writer.texts.empty());
  const std::vector<std::string> queued = {
      "NAME 0 Slate", "NAME 1 Nav",
      "ACCESSOR <a code=0003 owner=0003 element=0002 universal=3FFF unitName=\"meter\" type=0F"
      " size=0004 rw=01"};
  EXPECT_EQ(queued, DrainQueuedDirectory());
}

TEST_F(SlateTest, SimulatedDirectoryWritesQueueNothing) {
  Slate::ClearDirectory();
  CodedStr* facility = Slate::GetCodedName(Str("slate_test_facility"));
  Slate::DirectoryWritesSimulated_ = true;
  Slate::WriteDirectory(nullptr, false);
  // Code 0 belongs to the slate's own name, so the first free one is 1. Simulation gives codes and
  // slots as usual and leaves out the entries.
  EXPECT_EQ(1, facility->getCode());
  EXPECT_EQ(facility, Slate::GetName(1));
  EXPECT_TRUE(DrainQueuedDirectory().empty());
}

TEST_F(SlateTest, DirectoryWritesGiveNewUniversalsCodesAtOnce) {
  Slate::ClearDirectory();
  Slate::DirectoryWritesEnabled_ = true;
  {
    // With directory writes enabled the constructor alone is enough: the object gets a code and
    // its slot, and its entry is queued, without a call of WriteDirectory.
    UniversalURI late(Str("slate_test_announced"), Units::METER);
    EXPECT_EQ(0, late.getCode());
    EXPECT_EQ(&late, Slate::GetElementURI(0));
    const std::vector<std::string> queued = {"ELEMENT 0 slate_test_announced"};
    EXPECT_EQ(queued, DrainQueuedDirectory());
    // Takes out the pointer to the local before it is destroyed.
    Slate::ClearDirectory();
  }
}

}  // namespace
