/*
 * Checks the mapping between syslog severities, their numbers and their names, in both directions,
 * and that the severity mask picks the severity out of a packed tag. One table drives the round
 * trips and the mask check; the other tests cover numbers and texts outside it.
 */
#include "dispatch/Syslog.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SeverityRow {
  Syslog::Severity severity;
  int value;
  const char* name;
};

const SeverityRow SEVERITIES[] = {
    {Syslog::NONE, -1, ""},
    {Syslog::DEBUG, 0, "DEBUG"},
    {Syslog::INFO, 4, "INFO"},
    {Syslog::ERROR, 8, "ERROR"},
    {Syslog::IMPORTANT, 12, "IMPORTANT"},
    {Syslog::CRITICAL, 16, "CRITICAL"},
    {Syslog::FAULT, 20, "FAULT"},
};

TEST(SyslogTest, SeveritiesHaveTheirValuesAndNamesBothWays) {
  for (const SeverityRow& row : SEVERITIES) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(row.value, static_cast<int>(row.severity));
    EXPECT_STREQ(row.name, Syslog::SeverityToString(row.severity));
    EXPECT_EQ(row.severity, Syslog::StringToSeverity(row.name));
  }
}

TEST(SyslogTest, OtherValuesAreUndefined) {
  // 24 and 28 are multiples of four that fit the mask, yet they lie above FAULT and have no name.
  for (int value : {-2, 1, 3, 24, 28, 1000}) {
    SCOPED_TRACE(value);
    EXPECT_STREQ("(undefined)", Syslog::SeverityToString(static_cast<Syslog::Severity>(value)));
  }
}

TEST(SyslogTest, TextsThatNameNoSeverityGiveNone) {
  for (const char* text : {"debug", "Error", "ERR", "ERROR ", " INFO", "(undefined)", "x"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Syslog::NONE, Syslog::StringToSeverity(text));
  }
  EXPECT_EQ(Syslog::NONE, Syslog::StringToSeverity(nullptr));
}

TEST(SyslogTest, MaskSelectsTheSeverityBitsOfATag) {
  EXPECT_EQ(28, Syslog::SEVERITY_MASK);
  for (const SeverityRow& row : SEVERITIES) {
    // NONE is -1, which has all bits set: the mask would give 28 for it, not -1.
    if (row.severity == Syslog::NONE) continue;
    SCOPED_TRACE(row.name);
    // A syslog tag: facility code 1000 in bits 5-15, the severity, the record kind 3.
    int tag = (1000 << 5) | row.value | 3;
    // For ERROR the tag is 32000 | 8 | 3 = 32011, and 32011 & 28 gives back 8.
    EXPECT_EQ(row.value, tag & Syslog::SEVERITY_MASK);
  }
}

}  // namespace
