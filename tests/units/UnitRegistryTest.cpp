// Lookups in the unit registry, the duplicate reports on standard error, the capacity bound and the
// registry's life before its first registration. Cases that add keys run in a child process so
// that the catalogue's registry stays as start-up left it for the other tests.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "units/UnitRegistry.h"
#include "units/Units.h"

namespace {

// An exit status of -1 means the child gave no verdict: a pipe or the fork failed, or a signal
// ended it. The tests expect 0, so such a run fails instead of passing on two empty texts.
struct ChildResult {
  int exitStatus = -1;
  std::string failures;    // what the child found wrong; empty when all its checks held
  std::string errorOutput; // what the child wrote on standard error
};

// Reads until end of file, which a pipe reports once its last write end is closed, so the caller
// must close its own write end first. A read error also ends the loop, and the text gathered so
// far is returned.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof(buffer))) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

// Runs `body` in a forked child with its standard error captured; `body` returns a description
// of the failed checks, or an empty text.
ChildResult RunInChild(const std::function<std::string()>& body) {
  ChildResult result;
  int failurePipe[2];
  int errorPipe[2];
  if (pipe(failurePipe) != 0 || pipe(errorPipe) != 0) return result;
  // Fork copies unwritten stdio buffers, so without this the child's own fflush(stderr) could put
  // inherited text into the captured output.
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    close(failurePipe[0]);
    close(errorPipe[0]);
    dup2(errorPipe[1], 2);
    std::string failures = body();
    fflush(stderr);
    // The parent reads standard error to its end before it touches the failure pipe, and that end
    // comes when the child exits. A write too big for the pipe would block the child and leave
    // both processes waiting for each other.
    if (failures.size() > 4000) failures.resize(4000);  // stays within the pipe's buffer
    // Leaving through _exit skips the exit handlers and static destructors of the copied test
    // program. Status 3 marks a report that could not be delivered.
    if (!failures.empty() && write(failurePipe[1], failures.data(), failures.size()) < 0) _exit(3);
    _exit(0);
  }
  // While the parent still held these write ends, ReadAll would wait for an end of file that could
  // not come.
  close(failurePipe[1]);
  close(errorPipe[1]);
  // The child writes its failures only at the end; standard error is drained first.
  result.errorOutput = ReadAll(errorPipe[0]);
  result.failures = ReadAll(failurePipe[0]);
  close(failurePipe[0]);
  close(errorPipe[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
  return result;
}

// Notes the text of a condition that does not hold and goes on to the next check. It appends to a
// local string named `failures`, which the surrounding body must declare and return, because a
// gtest failure recorded in the child would not reach the parent's results.
#define CHILD_CHECK(condition) \
  if (!(condition)) failures += std::string("failed: ") + #condition + "\n"

// The action runs in this process, so it must leave no key behind: a unit built inside the lambda
// is gone when the lambda returns.
std::string Captured(const std::function<void()>& action) {
  testing::internal::CaptureStderr();
  action();
  return testing::internal::GetCapturedStderr();
}

struct LookupCase {
  const char* text;
  const Unit* expected;
};

TEST(UnitRegistryTest, LookupsAreExactAndCaseSensitive) {
  const LookupCase cases[] = {
      {"h", &Units::HOUR},
      {"H", &Units::HENRY},
      {"db", &Units::DECIBAR},
      {"dB", &Units::DECIBEL},
      {"mG", &Units::MILLIGAUSS},
      {"mg", &Units::MILLIGRAM},
      {"b", &Units::BIT},
      {"B", &Units::BYTE},
      {"s", &Units::SECOND},
      {"S", &Units::SIEMENS},
      {"arcdeg", &Units::ANGULAR_DEGREE},
      {"angular_degree", &Units::ANGULAR_DEGREE},
      {"ARCDEG", nullptr},
      {"Meter", nullptr},
      {"meters", nullptr},
      {" m", nullptr},
      {"m ", nullptr},
      {"", nullptr},
      {"no_such_unit", nullptr},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UnitRegistry::FindUnit(c.text), c.expected);
  }
  // The key has two bytes, the second of them zero. A comparison that stopped at the zero would
  // take it for "m" and find the meter.
  EXPECT_EQ(UnitRegistry::FindUnit(Str("m\0", 2)), nullptr);
}

// The liter and litre share "L", and two pairs of degree units share "arcdeg" and "arcdeg/s". The
// later unit of a pair is still found under its full name. The farad and the gallon use one text
// as both name and abbreviation.
TEST(UnitRegistryTest, SharedAbbreviationsStayWithTheFirstUnit) {
  const LookupCase cases[] = {
      {"L", &Units::LITER},
      {"liter", &Units::LITER},
      {"litre", &Units::LITRE},
      {"arcdeg", &Units::ANGULAR_DEGREE},
      {"degree", &Units::DEGREE},
      {"arcdeg/s", &Units::ANGULAR_DEGREE_PER_SECOND},
      {"degree_per_second", &Units::DEGREE_PER_SECOND},
      {"farad", &Units::FARAD},
      {"gallon", &Units::GALLON},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UnitRegistry::FindUnit(c.text), c.expected);
  }
}

TEST(UnitRegistryTest, IndexedAccessEndsAtTheKeyCount) {
  // 205 units offer 410 texts. Six abbreviations repeat their unit's own name and three repeat the
  // abbreviation of an earlier unit, which leaves 401 keys.
  ASSERT_EQ(UnitRegistry::Size(), 401u);
  EXPECT_STREQ(UnitRegistry::GetIndexedKey(0).cStr(), "%");
  EXPECT_EQ(UnitRegistry::GetIndexedUnit(0), &Units::PERCENT);
  EXPECT_NE(UnitRegistry::GetIndexedUnit(400), nullptr);
  EXPECT_EQ(UnitRegistry::GetIndexedKey(401).length(), 0u);
  // Past the end the result is a reference to the shared empty string, so the address is compared
  // as well as the length.
  EXPECT_EQ(&UnitRegistry::GetIndexedKey(401), &Str::EMPTY_STR);
  EXPECT_EQ(UnitRegistry::GetIndexedUnit(401), nullptr);
  // The largest 32-bit index would wrap to 0 in a bounds check that added one to it.
  EXPECT_EQ(UnitRegistry::GetIndexedKey(4294967295u).length(), 0u);
  EXPECT_EQ(UnitRegistry::GetIndexedUnit(4294967295u), nullptr);
}

TEST(UnitRegistryTest, DuplicateNameIsReportedAndNotEntered) {
  // The new unit has the meter as base with multiplier 1 and addend 0, so it equals the meter and
  // its claim on "m" raises no second message.
  std::string message = Captured([] { Unit again("meter", "m", Units::METER, 1.0, 0.0); });
  EXPECT_EQ(message, "Duplicate unit name: meter\n");
  EXPECT_EQ(UnitRegistry::Size(), 401u);
  EXPECT_EQ(UnitRegistry::FindUnit("meter"), &Units::METER);
  EXPECT_EQ(UnitRegistry::FindUnit("m"), &Units::METER);
}

TEST(UnitRegistryTest, DuplicateNameAndConflictingAbbreviationAreBothReported) {
  // Another base unit never equals the meter, whatever its coefficients.
  std::string message = Captured([] { BaseUnit again("meter", "m"); });
  EXPECT_EQ(message, "Duplicate unit name: meter\nDuplicate unit abbreviation: m\n");
  EXPECT_EQ(UnitRegistry::Size(), 401u);
  EXPECT_EQ(UnitRegistry::FindUnit("m"), &Units::METER);
}

TEST(UnitRegistryTest, AbbreviationEqualToTheNameIsNotReportedTwice) {
  // This is a base unit of its own and so differs from the farad, yet the abbreviation repeats the
  // name and brings no message of its own.
  std::string message = Captured([] { BaseUnit again("farad", "farad"); });
  EXPECT_EQ(message, "Duplicate unit name: farad\n");
  EXPECT_EQ(UnitRegistry::FindUnit("farad"), &Units::FARAD);
}

TEST(UnitRegistryTest, NullUnitIsIgnored) {
  std::string message = Captured([] { UnitRegistry::AddUnit(nullptr); });
  EXPECT_EQ(message, "");
  EXPECT_EQ(UnitRegistry::Size(), 401u);
}

TEST(UnitRegistryTest, ConflictingAbbreviationKeepsTheFirstUnit) {
  ChildResult child = RunInChild([] {
    std::string failures;
    // With multiplier 0.1 this unit differs from the holder of "m", so the clash is reported. Its
    // name is still entered, which makes 401 + 1 = 402 keys. The registry then points at this
    // local object, another reason to work in a child.
    Unit decimeter("test_decimeter", "m", Units::METER, 0.1, 0.0);
    CHILD_CHECK(UnitRegistry::FindUnit("m") == &Units::METER);
    CHILD_CHECK(UnitRegistry::FindUnit("test_decimeter") == &decimeter);
    CHILD_CHECK(UnitRegistry::Size() == 402u);
    return failures;
  });
  EXPECT_EQ(child.exitStatus, 0);
  EXPECT_EQ(child.failures, "");
  EXPECT_EQ(child.errorOutput, "Duplicate unit abbreviation: m\n");
}

TEST(UnitRegistryTest, EqualUnitSharesAnAbbreviationSilently) {
  ChildResult child = RunInChild([] {
    std::string failures;
    // Base and coefficients match those of the centimeter, so "cm" stays where it is without a
    // message and just the new name is added.
    Unit centimetre("test_centimetre", "cm", Units::METER, 0.01, 0.0);
    CHILD_CHECK(UnitRegistry::FindUnit("cm") == &Units::CENTIMETER);
    CHILD_CHECK(UnitRegistry::FindUnit("test_centimetre") == &centimetre);
    CHILD_CHECK(UnitRegistry::Size() == 402u);
    return failures;
  });
  EXPECT_EQ(child.exitStatus, 0);
  EXPECT_EQ(child.failures, "");
  EXPECT_EQ(child.errorOutput, "");
}

TEST(UnitRegistryTest, NewUnitIsEnteredUnderNameAndAbbreviationInOrder) {
  ChildResult child = RunInChild([] {
    std::string failures;
    Unit furlong("furlong", "fur", Units::METER, 201.168, 0.0);
    CHILD_CHECK(UnitRegistry::Size() == 403u);
    CHILD_CHECK(UnitRegistry::FindUnit("furlong") == &furlong);
    CHILD_CHECK(UnitRegistry::FindUnit("fur") == &furlong);
    // A strict comparison of neighbours proves both the order and the absence of repeated keys.
    for (unsigned int i = 1; i < UnitRegistry::Size(); ++i) {
      CHILD_CHECK(UnitRegistry::GetIndexedKey(i - 1).compare(UnitRegistry::GetIndexedKey(i)) < 0);
    }
    return failures;
  });
  EXPECT_EQ(child.exitStatus, 0);
  EXPECT_EQ(child.failures, "");
  EXPECT_EQ(child.errorOutput, "");
}

TEST(UnitRegistryTest, WithoutRegistryLookupsFindNothingAndFirstUnitCreatesIt) {
  ChildResult child = RunInChild([] {
    std::string failures;
    // Only the child's copy of the pointer changes; the parent's registry is untouched.
    UnitRegistry::Instance_ = nullptr;  // as before any registration; the old one is abandoned
    CHILD_CHECK(UnitRegistry::FindUnit("m") == nullptr);
    CHILD_CHECK(UnitRegistry::Size() == 0u);
    CHILD_CHECK(&UnitRegistry::GetIndexedKey(0) == &Str::EMPTY_STR);
    CHILD_CHECK(UnitRegistry::GetIndexedUnit(0) == nullptr);
    BaseUnit first("first", "1st");
    CHILD_CHECK(UnitRegistry::Instance_ != nullptr);
    CHILD_CHECK(UnitRegistry::Size() == 2u);
    // Digits come before letters in byte order, so the abbreviation precedes the name although the
    // name is the unit's first key.
    CHILD_CHECK(UnitRegistry::GetIndexedKey(0) == "1st");
    CHILD_CHECK(UnitRegistry::GetIndexedKey(1) == "first");
    CHILD_CHECK(UnitRegistry::FindUnit("first") == &first);
    CHILD_CHECK(UnitRegistry::FindUnit("m") == nullptr);
    return failures;
  });
  EXPECT_EQ(child.exitStatus, 0);
  EXPECT_EQ(child.failures, "");
  EXPECT_EQ(child.errorOutput, "");
}

TEST(UnitRegistryTest, RegistrationsBeyondTheCapacityAreIgnored) {
  ChildResult child = RunInChild([] {
    std::string failures;
    std::vector<std::string> catalogueKeys;
    for (unsigned int i = 0; i < UnitRegistry::Size(); ++i) {
      catalogueKeys.push_back(UnitRegistry::GetIndexedKey(i).cStr());
    }
    // Names sort before most catalogue keys, so a full map would have to push those out.
    const int count = 8100;
    // Both vectors have their full size from the start, so the text pointers handed to the units
    // stay valid through the later rounds.
    std::vector<std::string> names(count);
    std::vector<std::string> abbreviations(count);
    std::vector<Unit*> units;
    for (int i = 0; i < count; ++i) {
      char text[32];
      snprintf(text, sizeof(text), "a_test_%05d", i);
      names[i] = text;
      abbreviations[i] = names[i] + "_abbr";
      // The multiplier 2.0 + i makes the units differ from the meter and from one another. They
      // are left alive because the registry's pointers to them are compared below.
      units.push_back(new Unit(names[i].c_str(), abbreviations[i].c_str(), Units::METER,
                               2.0 + i, 0.0));
    }
    // The loop offers 401 + 2 * 8100 = 16601 keys, 217 more than the 16384 that fit.
    CHILD_CHECK(UnitRegistry::Size() == 16384u);
    for (const std::string& key : catalogueKeys) {
      if (UnitRegistry::FindUnit(key.c_str()) == nullptr) failures += "lost " + key + "\n";
    }
    // 401 + 2 * 7991 keys leave room for the name of unit 7991 only.
    CHILD_CHECK(UnitRegistry::FindUnit(names[7990].c_str()) == units[7990]);
    CHILD_CHECK(UnitRegistry::FindUnit(abbreviations[7990].c_str()) == units[7990]);
    // Units 0 to 7990 bring the count to 16383. The name of unit 7991 takes the last place, and
    // its abbreviation, offered after the name, finds none.
    CHILD_CHECK(UnitRegistry::FindUnit(names[7991].c_str()) == units[7991]);
    CHILD_CHECK(UnitRegistry::FindUnit(abbreviations[7991].c_str()) == nullptr);
    CHILD_CHECK(UnitRegistry::FindUnit(names[8099].c_str()) == nullptr);
    for (unsigned int i = 1; i < UnitRegistry::Size(); ++i) {
      CHILD_CHECK(UnitRegistry::GetIndexedKey(i - 1).compare(UnitRegistry::GetIndexedKey(i)) < 0);
    }
    return failures;
  });
  EXPECT_EQ(child.exitStatus, 0);
  EXPECT_EQ(child.failures, "");
  EXPECT_EQ(child.errorOutput, "");
}

}  // namespace
