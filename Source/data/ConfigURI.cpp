/*
 * Defines the placeholder identifier, with empty owner and default type NO_TYPE.
 */
#include "data/ConfigURI.h"

#include "units/Units.h"

const ConfigURI ConfigURI::NO_CONFIG_URI(Str(), Str(), Units::NONE);
