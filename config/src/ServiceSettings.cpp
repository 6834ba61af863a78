// config/ServiceSettings.cpp - the settings held for the subsystems above the configuration.
#include "config/ServiceSettings.h"

ServiceSettings serviceSettings;

void resetServiceSettings() { serviceSettings = ServiceSettings{}; }
