// EventEntry: what happens to the vehicle's control loop and its components. The start of each
// control cycle carries the absolute time that the other records of the cycle are coded against
// (it sets the time base when read and when written); the other events record a change of an
// element's accuracy or availability state, or a component action (loaded or unloaded, running a
// mission loop, stopped or preempted, failed). Component run events drive the reader's filter
// that keeps what happens while a named component runs.
//
// Binary records (tag: event type | actor code << 4):
//   start of cycle    tag 0, then 7 bytes: the low 56 bits, little-endian, of the absolute time
//                     in compact micro form (seconds << 20 | microseconds)
//   set accuracy      compact element code, milli timestamp field, upper 16 bits of the float
//   set state         compact element code, milli timestamp field, 1 byte state change
//   component action  milli timestamp field, 1 byte action, then: load 1 byte loaded; mission
//                     run 3 bytes run loop; fail 1 byte failure mode and 3 bytes fail count
//
// Entries come from a recycling pool of their own (EntryPool).
#pragma once

#include <cstddef>

#include "format/FailureMode.h"
#include "format/LogEntry.h"
#include "format/LogFormat.h"
#include "io/CodedStr.h"
#include "utils/Str.h"
#include "utils/Timestamp.h"

class DataElement;
class InStream;
class OutStream;
class Unit;

class EventEntry : public LogEntry {
public:
  enum EventType : int {
    START_CYCLE = LogFormat::EVENT_START_OF_CYCLE,
    SET_DATA_ACCURACY = LogFormat::EVENT_SET_DATA_ACCURACY,
    SET_DATA_STATE = LogFormat::EVENT_SET_DATA_STATE,
    COMPONENT_ACTION = LogFormat::EVENT_COMPONENT_ACTION,
  };
  static constexpr int EVENT_TYPE_MASK = LogFormat::EVENT_TYPE_MASK;

  enum ComponentAction : int {
    COMPONENT_LOAD = LogFormat::COMPONENT_LOAD,
    COMPONENT_MISSION_RUN = LogFormat::COMPONENT_MISSION_RUN,
    COMPONENT_FAIL = LogFormat::COMPONENT_FAIL,
  };
  static constexpr int COMPONENT_ACTION_MASK = LogFormat::COMPONENT_ACTION_MASK;

  // One value at a time; combinations are not named.
  enum DataStateChange : int {
    NO_DATA_STATE_CHANGE = 0,
    DATA_STATE_CHANGE_UNAVAILABLE = 2,
    DATA_STATE_CHANGE_AVAILABLE = 4,
    DATA_STATE_CHANGE_ORPHANED = 8,
    DATA_STATE_CHANGE_UNORPHANED = 16,
    DATA_STATE_CHANGE_SET_BEST = 32,
    DATA_STATE_CHANGE_INVALID = 64,
    DATA_STATE_CHANGE_VALID = 128,
  };

  // Run loop values with a meaning of their own.
  static constexpr int RUN_LOOP_PREEMPTED = -1;
  static constexpr int RUN_LOOP_STOPPED = 0;

  // The actor code of an event without a component, and the element code without an element.
  static constexpr unsigned short NO_CODE = CodedStr::NO_CODE;

  // Constructors from decoded fields; `when` NOT_SET_TIME stamps the entry with the current time.
  // A component failure.
  EventEntry(const Timestamp& when, unsigned short actorCode, FailureMode::FailType failureMode,
             int failCount);
  // A mission run event: a loop number, RUN_LOOP_STOPPED or RUN_LOOP_PREEMPTED.
  EventEntry(const Timestamp& when, unsigned short actorCode, int runLoop);
  // A component loaded or unloaded.
  EventEntry(const Timestamp& when, unsigned short actorCode, bool loaded);
  // A state change of an element (SET_DATA_STATE).
  EventEntry(const Timestamp& when, unsigned short actorCode, unsigned short dataElementCode,
             DataStateChange dataStateChange, double accuracy);
  // An event of `eventType` without a state change (a start of cycle or an accuracy change).
  EventEntry(const Timestamp& when, unsigned short actorCode, unsigned short dataElementCode,
             EventType eventType, double accuracy);
  // An event of `eventType` about `element` (or none), stamped now, without a component: the
  // element's identifier code and accuracy, or NO_CODE and 0 without an element.
  explicit EventEntry(EventType eventType, const DataElement* element = nullptr,
                      DataStateChange dataStateChange = NO_DATA_STATE_CHANGE);
  EventEntry(const EventEntry& other) = default;
  EventEntry& operator=(const EventEntry&) = delete;
  ~EventEntry() override;

  // Writes the record against `timeBase`; a start of cycle first sets `timeBase` to its time.
  // Returns the number of bytes written.
  unsigned int write(Timestamp& timeBase, OutStream& out) const override;
  // "<UTC time>,<seconds> " followed by the event: "started cycle" (5 decimals), or (3 decimals)
  // "[<actor>] <action>" for component actions and "[<actor>](<event> of <element>): <value>"
  // for the others. Names that cannot be found read "Unknown". `unit` is ignored.
  Str toString(const Unit* unit) const override;
  // The action's text: "Preempted", "Stopped", "Running Loop=<n>", "<fault>, FailCount= <n>",
  // "Loaded", "Unloaded" or "Unknown Component Action".
  virtual Str makeComponentActionString() const;
  // The accuracy with 6 decimals, the state change's text, or the empty text.
  virtual Str makeDataValueString() const;

  unsigned short getActorCode() const { return actorCode_; }
  unsigned short getDataElementCode() const { return dataElementCode_; }
  EventType getEventType() const { return eventType_; }
  // The action of a component action event; -1 for other events.
  ComponentAction getComponentAction() const { return componentAction_; }
  DataStateChange getDataStateChange() const { return dataStateChange_; }
  void setDataStateChange(DataStateChange change) { dataStateChange_ = change; }
  int getRunLoop() const { return runLoop_; }
  bool getLoaded() const { return loaded_; }
  FailureMode::FailType getFailureMode() const { return failureMode_; }
  int getFailCount() const { return failCount_; }
  double getAccuracy() const { return accuracy_; }
  void setAccuracy(double accuracy) { accuracy_ = accuracy; }

  // "started cycle", "set accuracy", "set state", "component"; "(undefined)" otherwise.
  static const char* EventTypeToString(EventType type);
  // " unavilable", " available", ... (with a leading blank), "" for no change, "(undefined)" for
  // any other value, combinations included.
  static const char* StateChangeToString(DataStateChange change);

  // Decodes the rest of an event record whose tag has been read. Returns a new entry, or null:
  //  - with `error` set for a start of cycle whose time is before the epoch or more than a month
  //    ahead of the clock (the time base is then left as it was);
  //  - with `error` untouched at the end of the data inside the record, and for an unknown
  //    component action (the bytes after the action byte are left for the next record).
  // A start of cycle adds `timeAdjust` (unless it is Timespan::INVALID_TIMESPAN) to its time and
  // sets `timeBase` to the result. Diagnostics go to `logger`.
  static EventEntry* Read(Timestamp& timeBase, Timespan& timeAdjust, InStream& in,
                          unsigned short tag, Logger& logger, bool& error);

  static void* operator new(size_t size);
  static void operator delete(void* block);

private:
  // The pieces of Read.
  static EventEntry* ReadStartOfCycle(Timestamp& timeBase, const Timespan& timeAdjust, InStream& in,
                                      Logger& logger, bool& error);
  static EventEntry* ReadComponentAction(const Timestamp& time, unsigned short actorCode,
                                         InStream& in, Logger& logger);
  // The bytes of the record after its tag, timestamp field included.
  unsigned int writeBody(const Timestamp& timeBase, OutStream& out) const;

  unsigned short actorCode_;        // the acting component's name code, or NO_CODE
  unsigned short dataElementCode_;  // the element concerned, or NO_CODE
  EventType eventType_;
  ComponentAction componentAction_;    // component actions only (-1 for other events)
  DataStateChange dataStateChange_;    // state changes only
  bool loaded_;                        // COMPONENT_LOAD
  int runLoop_;                        // COMPONENT_MISSION_RUN
  FailureMode::FailType failureMode_;  // COMPONENT_FAIL
  int failCount_;                      // COMPONENT_FAIL
  double accuracy_;                    // accuracy changes (0 otherwise)
};
