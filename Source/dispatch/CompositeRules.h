// The composite routing rules: AndRule (up to seven parts), OrRule (up to five) and NotRule (one).
// A composite rule owns its parts and destroys them with itself. The first two parts of AndRule
// and OrRule and the part of NotRule are required; the further parts may be null and then take no
// part in checks or in the text form. (A required part given as null is treated the same way, so
// that an ill-built rule cannot crash; it simply has fewer parts.)
#pragma once

#include "dispatch/Rule.h"

// Accepts an entry when every part accepts it; evaluation stops at the first refusal, in order.
// Text form: "(" + first + ") AND (" + second ... + ")".
class AndRule : public Rule {
public:
  AndRule(Rule* ruleOne, Rule* ruleTwo, Rule* ruleThree = nullptr, Rule* ruleFour = nullptr,
          Rule* ruleFive = nullptr, Rule* ruleSix = nullptr, Rule* ruleSeven = nullptr);
  ~AndRule() override;

  bool check(const LogEntry* entry) override;
  Str toString() const override;

private:
  // Owned; any of them may be null.
  Rule* ruleOne_;
  Rule* ruleTwo_;
  Rule* ruleThree_;
  Rule* ruleFour_;
  Rule* ruleFive_;
  Rule* ruleSix_;
  Rule* ruleSeven_;
};

// Accepts an entry as soon as one part accepts it, trying the parts in order.
// Text form: "(" + first + ") OR (" + second ... + ")".
class OrRule : public Rule {
public:
  OrRule(Rule* ruleOne, Rule* ruleTwo, Rule* ruleThree = nullptr, Rule* ruleFour = nullptr,
         Rule* ruleFive = nullptr);
  ~OrRule() override;

  bool check(const LogEntry* entry) override;
  Str toString() const override;

private:
  // Owned; any of them may be null.
  Rule* ruleOne_;
  Rule* ruleTwo_;
  Rule* ruleThree_;
  Rule* ruleFour_;
  Rule* ruleFive_;
};

// Accepts exactly the entries its part refuses. Text form: "NOT(" + part + ")".
class NotRule : public Rule {
public:
  explicit NotRule(Rule* ruleIn);
  ~NotRule() override;

  bool check(const LogEntry* entry) override;
  Str toString() const override;

private:
  Rule* rule_;  // owned; a null part accepts nothing, so its negation accepts every entry
};
