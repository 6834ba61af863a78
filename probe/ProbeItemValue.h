// probe/ProbeItemValue.h - a configuration item's current value as the probe prints it.
#pragma once

#include <string>

struct ConfItem;

// Strings as they are, booleans "yes" / "no", numbers in decimal, arrays comma-separated; ""
// for the other kinds.
std::string rowValue(int id, const ConfItem& row);
