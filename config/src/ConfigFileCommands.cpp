// config/ConfigFileCommands.cpp - what the setup dialog shows of the configuration file: its
// path, and the captions and help of the file's button.
#include "config/KNConfig.h"

#include "base/Strings.h"
#include "config/ConfItem.h"
#include "config/Config.h"

namespace {
constexpr const char* kEditHelp =
    "edit the config file with notepad. you may also right-click on the setup button to edit "
    "the config file instantly. you may also edit the file outside kavrin by loading it with a "
    "different editor. ";
constexpr const char* kCreateHelp =
    "create config file at suggested path.\n\nSHIFT or CONTROL click on this button\nto create "
    "the config in your Documents folder instead.\n";
}  // namespace

int KNConfig::prepareDialogItem(int id, char* path, int size) {
  if (indexOf(id) < 0) return 9;
  if (id != ConfId::kConfigPath) return 1;
  int exists = 0;
  const char* located = config.locateFile(false, &exists);
  if (!located || !located[0]) return 1;
  if (path && size > 0) copyString(path, located, size);
  // the row shows the path without counting as a change of the settings
  int capacity = 0;
  if (char* buffer = stringBuffer(ConfId::kConfigPath, &capacity))
    copyString(buffer, located, capacity + 1);
  setLabelText(ConfId::kConfigFileButton, exists ? "edit" : "create");
  int labelCapacity = 0;
  if (char* label = stringBuffer(ConfId::kConfigPathLabel, &labelCapacity))
    copyString(label, exists ? "current path:" : "suggested path:", labelCapacity + 1);
  setHelpText(ConfId::kConfigFileButton, exists ? kEditHelp : kCreateHelp);
  return 0;
}
