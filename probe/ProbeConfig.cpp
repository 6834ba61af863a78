// probe/ProbeConfig.cpp - kvprobe item: one configuration item by id.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProbeCommand.h"
#include "ProbeItemValue.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"

namespace {
const char* kindName(ConfItemType type) {
  switch (type) {
    case ConfItemType::Label: return "label";
    case ConfItemType::String: return "string";
    case ConfItemType::Bool: return "bool";
    case ConfItemType::Int: return "int";
    case ConfItemType::Button: return "button";
    case ConfItemType::IntArray: return "intarray";
  }
  return "label";
}

// The newest log line, which holds what the accessor reported.
int reportBadId() {
  std::printf("%s\n", messageLogLine(0));
  return 9;
}

// Prints kind, key and current value of one item, TAB-separated, after the start-up steps that
// set the table and the configuration object up.
int runItem(int argc, char** argv) {
  char* end = nullptr;
  long id = argc >= 2 ? std::strtol(argv[1], &end, 10) : 0;
  if (argc < 2 || !end || *end) {
    std::fprintf(stderr, "usage: kvprobe item ID\n");
    return 1;
  }
  if (KNConfig::init() != 0 || KNConfig::resetToDefaults() != 0 || config.replaceLists() != 0) {
    std::fprintf(stderr, "KNConfig init failed\n");
    return 9;
  }
  const int itemId = static_cast<int>(id);
  if (const char* key = specialSettingKey(itemId)) {
    char value[1100];
    config.specialValueText(itemId, value, sizeof value);
    std::printf("special\t%s\t%s\n", key, value);
    return 0;
  }
  if (itemId >= Config::kFirstVariableId) {
    if (itemId >= Config::kFirstVariableId + Config::kVariables) {
      config.getvar(itemId);  // reports the index outside the variables
      return reportBadId();
    }
    std::printf("variable\t\t%s\n", config.getvar(itemId));
    return 0;
  }
  ConfItem* row = KNConfig::item(itemId);
  if (!row) return reportBadId();
  std::printf("%s\t%s\t%s\n", kindName(row->type), row->key, rowValue(itemId, *row).c_str());
  return 0;
}

const ProbeRegistrar itemCommand({"item", "ID: kind, key and current value of configuration item ID", runItem});
}  // namespace
