// ConfigURI: the identifier of a component configuration element, read from the vehicle's
// configuration; some take effect only after the component restarts. NO_CONFIG_URI stands for
// "no configuration element".
#pragma once

#include "data/ElementURI.h"

class ConfigURI : public ElementURI {
public:
  // Empty name, CONFIG_ELEMENT, unit "none".
  static const ConfigURI NO_CONFIG_URI;

  ConfigURI(const Str& owner, const Str& name, const Unit& unit = UNSPECIFIED_UNIT,
            BinaryDataType binaryType = NO_TYPE, bool requiresRestart = false)
      : ElementURI(owner, name, CONFIG_ELEMENT, unit, binaryType),
        requiresRestart_(requiresRestart) {}

  // Whether a changed value takes effect only after the component restarts.
  bool requiresRestart() const { return requiresRestart_; }

private:
  bool requiresRestart_;
};
