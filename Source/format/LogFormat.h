// The byte layout of a binary slate log, in one place for the decoders, the writers and the tests.
//
// A log is a flat sequence of records with no file header, no padding and no length prefix; the
// end of a record is found only by decoding it. Every record is framed as
//
//   tag              compact unsigned 16-bit integer (1 to 3 bytes)
//   timestamp field  compact signed 64-bit integer (1 to 9 bytes); absent in directory records
//                    and start-of-cycle events
//   payload          kind-specific
//
// The two low bits of the tag give the kind; the other bits belong to the kind:
//
//   event      bits 0-1 = 0, bits 2-3 event type (the values below), bits 4-15 actor code;
//              a start-of-cycle tag is exactly 0 and is followed by a 7-byte absolute time; the
//              payload of a component action starts with the action byte (the values below)
//   directory  bits 0-1 = 1, and the whole tag is always 21, so the record starts with "*"
//   data       bits 0-1 = 2, bit 2 "best" flag, bits 3-15 accessor code
//   syslog     bits 0-1 = 3, bits 2-4 severity (stored as it is), bits 5-15 facility code
//
// The timestamp field holds D = 2 * P + F: P the record's time minus the time base in compact
// micro (seconds << 20 | microseconds) or milli (seconds << 10 | microseconds / 1024) form, F a
// one-bit flag. Logs of version 3 or lower have no flag bit: D = P, always in micro form.
#pragma once

#include <cstddef>

namespace LogFormat {

// Kind bits of every tag.
constexpr unsigned short KIND_MASK = 3;
constexpr unsigned short EVENT_KIND = 0;
constexpr unsigned short DIRECTORY_KIND = 1;
constexpr unsigned short DATA_KIND = 2;
constexpr unsigned short SYSLOG_KIND = 3;

// Event tags.
constexpr unsigned short EVENT_TYPE_MASK = 12;
constexpr unsigned short EVENT_START_OF_CYCLE = 0;
constexpr unsigned short EVENT_SET_DATA_ACCURACY = 4;
constexpr unsigned short EVENT_SET_DATA_STATE = 8;
constexpr unsigned short EVENT_COMPONENT_ACTION = 12;
constexpr unsigned ACTOR_SHIFT = 4;
constexpr unsigned short START_OF_CYCLE_TAG = 0;
// The absolute time of a start-of-cycle event: the low 56 bits, little-endian, of
// (seconds << 20) + microseconds.
constexpr size_t CYCLE_TIME_BYTES = 7;
// The action byte of a component-action event, and the bits its values use.
constexpr unsigned char COMPONENT_LOAD = 0;
constexpr unsigned char COMPONENT_MISSION_RUN = 4;
constexpr unsigned char COMPONENT_FAIL = 8;
constexpr unsigned char COMPONENT_ACTION_MASK = 12;

// Directory tags: the only valid one, and the single byte it encodes to.
constexpr unsigned short DIRECTORY_TAG = 21;
constexpr unsigned char DIRECTORY_TAG_BYTE = 0x2A;

// Data tags.
constexpr unsigned short DATA_BEST_MASK = 4;
constexpr unsigned ACCESS_CODE_SHIFT = 3;

// Syslog tags.
constexpr unsigned short SEVERITY_MASK = 28;
constexpr unsigned FACILITY_SHIFT = 5;
// The longest message a syslog record carries; longer ones are written truncated.
constexpr size_t MAX_SYSLOG_MESSAGE = 65535;

// The timestamp field.
constexpr long long TIMESTAMP_FLAG_MASK = 1;
constexpr unsigned TIMESTAMP_FLAG_SHIFT = 1;
// Logs up to this version have no flag bit in the timestamp field.
constexpr int LAST_VERSION_WITHOUT_FLAG = 3;
// The newest log version: the layout every writer produces (timestamp fields with the flag bit).
constexpr int NEWEST_LOG_VERSION = 8;
constexpr unsigned MICROS_SHIFT = 20;
constexpr unsigned MILLIS_SHIFT = 10;

// Tags composed from their fields; every field is cut to its bits and the result to 16 bits.
constexpr unsigned short EventTag(unsigned short eventType, unsigned short actorCode) {
  return static_cast<unsigned short>((actorCode << ACTOR_SHIFT) | (eventType & EVENT_TYPE_MASK) |
                                     EVENT_KIND);
}
constexpr unsigned short DataTag(unsigned short accessCode, bool best) {
  return static_cast<unsigned short>((accessCode << ACCESS_CODE_SHIFT) |
                                     (best ? DATA_BEST_MASK : 0) | DATA_KIND);
}
constexpr unsigned short SyslogTag(unsigned short facilityCode, int severity) {
  return static_cast<unsigned short>((facilityCode << FACILITY_SHIFT) |
                                     (severity & SEVERITY_MASK) | SYSLOG_KIND);
}

// Fields of a tag.
constexpr unsigned short KindOf(unsigned short tag) { return tag & KIND_MASK; }
constexpr unsigned short EventTypeOf(unsigned short tag) { return tag & EVENT_TYPE_MASK; }
constexpr unsigned short ActorCodeOf(unsigned short tag) { return tag >> ACTOR_SHIFT; }
constexpr bool IsBest(unsigned short tag) { return (tag & DATA_BEST_MASK) != 0; }
constexpr unsigned short AccessCodeOf(unsigned short tag) { return tag >> ACCESS_CODE_SHIFT; }
constexpr int SeverityOf(unsigned short tag) { return tag & SEVERITY_MASK; }
constexpr unsigned short FacilityCodeOf(unsigned short tag) { return tag >> FACILITY_SHIFT; }

}  // namespace LogFormat
