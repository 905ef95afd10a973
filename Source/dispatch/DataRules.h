// Routing rules on data entries: DataWriteRule selects writes or reads, DataNameRule the data of
// one named variable. Both refuse every entry that is not a data entry.
#pragma once

#include "dispatch/Rule.h"
#include "utils/Str.h"

// Accepts data entries whose accessor is a writer (`dataWrite` true) or a reader (false).
// Text form: "dataWrite=true" or "dataWrite=false".
class DataWriteRule : public Rule {
public:
  explicit DataWriteRule(bool dataWrite);

  bool check(const LogEntry* entry) override;
  Str toString() const override;

private:
  bool dataWrite_;
};

// Accepts the data entries of the element named `dataName` (its full name) that also pass the
// DataWriteRule test; for a universal name also the entries of whichever element is its best
// source (entries marked best whose accessor feeds that universal). The element's code is looked
// up in the slate directory and cached; while it is not found, the look-up is retried only when the
// slate's element count has changed since the last try, so that unknown names cost nothing per
// entry. Text form: "dataName=" + the name + ", " + the DataWriteRule text.
class DataNameRule : public DataWriteRule {
public:
  DataNameRule(const Str& dataName, bool dataWrite);

  bool check(const LogEntry* entry) override;
  Str toString() const override;

private:
  // Looks the name up when it is not yet found and the slate has changed since the last look-up.
  void findCode();

  Str dataName_;                        // own copy
  unsigned short code_;                 // the element's code; ElementURI::NO_CODE until found
  unsigned int slateElementURICount_;   // the slate's element count at the last look-up
};
