// probe/ProbeItemValue.cpp - item values for the probe's configuration subcommands.
#include "ProbeItemValue.h"

#include "config/ConfItem.h"
#include "config/KNConfig.h"

// Chooses the KNConfig getter from the row's type, but the value is looked up by id, so id and row
// must describe the same item.
std::string rowValue(int id, const ConfItem& row) {
  switch (row.type) {
    case ConfItemType::String:
      return KNConfig::getString(id);
    case ConfItemType::Bool:
      return KNConfig::getBool(id) ? "yes" : "no";
    case ConfItemType::Int:
      return std::to_string(KNConfig::getInt(id));
    case ConfItemType::IntArray: {
      std::string list;
      // The comma goes before each element except the first: 3 and 5 give "3,5", and a size of 0
      // gives "".
      for (int i = 0; i < row.size; ++i)
        list += (i ? "," : "") + std::to_string(KNConfig::getArrayItem(id, i));
      return list;
    }
    default:
      return "";
  }
}
