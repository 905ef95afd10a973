/*
 * Combines routing rules with AND, OR and NOT. Each operation of AndRule and OrRule gathers the
 * member pointers into a local array in declaration order, so checks, text form and destruction
 * walk the same sequence and pass over null slots. A null entry is refused before any part is
 * asked, by NotRule too, so negation never turns it into a match.
 */
#include "dispatch/CompositeRules.h"

namespace {

// The text form shared by AND and OR: each non-null part in parentheses, joined by `joiner`
// (" AND " or " OR ").
Str JoinParts(Rule* const* parts, int count, const char* joiner) {
  Str text;
  // Tracks the first part written, not index 0, so leading nulls leave no stray joiner: null, A,
  // null, B with " AND " gives "(A) AND (B)".
  bool first = true;
  for (int i = 0; i < count; ++i) {
    if (parts[i] == nullptr) continue;
    if (!first) text += joiner;
    text += "(";
    text += parts[i]->toString();
    text += ")";
    first = false;
  }
  return text;
}

// Deleting null does nothing, so empty slots need no test; a rule may fill only one slot, or it
// would be deleted twice.
void DeleteParts(Rule* const* parts, int count) {
  for (int i = 0; i < count; ++i) delete parts[i];
}

}  // namespace

AndRule::AndRule(Rule* ruleOne, Rule* ruleTwo, Rule* ruleThree, Rule* ruleFour, Rule* ruleFive,
                 Rule* ruleSix, Rule* ruleSeven)
    : ruleOne_(ruleOne),
      ruleTwo_(ruleTwo),
      ruleThree_(ruleThree),
      ruleFour_(ruleFour),
      ruleFive_(ruleFive),
      ruleSix_(ruleSix),
      ruleSeven_(ruleSeven) {}

AndRule::~AndRule() {
  Rule* const parts[] = {ruleOne_, ruleTwo_, ruleThree_, ruleFour_,
                         ruleFive_, ruleSix_, ruleSeven_};
  DeleteParts(parts, 7);
}

bool AndRule::check(const LogEntry* entry) {
  if (entry == nullptr) return false;
  Rule* const parts[] = {ruleOne_, ruleTwo_, ruleThree_, ruleFour_,
                         ruleFive_, ruleSix_, ruleSeven_};
  for (Rule* part : parts) {
    if (part != nullptr && !part->check(entry)) return false;
  }
  // Reached also when every slot is null, so an AND without parts accepts any non-null entry.
  return true;
}

Str AndRule::toString() const {
  Rule* const parts[] = {ruleOne_, ruleTwo_, ruleThree_, ruleFour_,
                         ruleFive_, ruleSix_, ruleSeven_};
  return JoinParts(parts, 7, " AND ");
}

OrRule::OrRule(Rule* ruleOne, Rule* ruleTwo, Rule* ruleThree, Rule* ruleFour, Rule* ruleFive)
    : ruleOne_(ruleOne),
      ruleTwo_(ruleTwo),
      ruleThree_(ruleThree),
      ruleFour_(ruleFour),
      ruleFive_(ruleFive) {}

OrRule::~OrRule() {
  Rule* const parts[] = {ruleOne_, ruleTwo_, ruleThree_, ruleFour_, ruleFive_};
  DeleteParts(parts, 5);
}

bool OrRule::check(const LogEntry* entry) {
  if (entry == nullptr) return false;
  Rule* const parts[] = {ruleOne_, ruleTwo_, ruleThree_, ruleFour_, ruleFive_};
  for (Rule* part : parts) {
    if (part != nullptr && part->check(entry)) return true;
  }
  // An OR without parts ends here and refuses everything.
  return false;
}

Str OrRule::toString() const {
  Rule* const parts[] = {ruleOne_, ruleTwo_, ruleThree_, ruleFour_, ruleFive_};
  return JoinParts(parts, 5, " OR ");
}

NotRule::NotRule(Rule* ruleIn) : rule_(ruleIn) {}

NotRule::~NotRule() { delete rule_; }

bool NotRule::check(const LogEntry* entry) {
  if (entry == nullptr) return false;
  return rule_ == nullptr || !rule_->check(entry);
}

Str NotRule::toString() const {
  Str text("NOT(");
  if (rule_ != nullptr) text += rule_->toString();
  text += ")";
  return text;
}
