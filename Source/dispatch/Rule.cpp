/*
 * Implements the switch that turns a rule on and off.
 */
#include "dispatch/Rule.h"

Rule::~Rule() = default;

void Rule::activate() { active_ = true; }

void Rule::deactivate() { active_ = false; }

bool Rule::isActive() const { return active_; }
