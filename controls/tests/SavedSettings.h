// controls/tests/SavedSettings.h - the values of every configuration item and their touched
// flags, taken when a test begins and put back when it ends, so that the other tests of the
// program run with the settings they found.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/SpecialChars.h"
#include "config/ConfItem.h"
#include "config/Config.h"

class SavedSettings {
public:
  void take() {
    rows_.assign(static_cast<size_t>(confItems.count), Row());
    for (int i = 0; i < confItems.count; ++i) {
      const ConfItem& item = confItems.rows[i];
      rows_[i].intValue = item.intValue;
      if (!item.value) continue;
      if (item.type == ConfItemType::String)
        rows_[i].bytes.assign(static_cast<const char*>(item.value));
      else if (item.type == ConfItemType::IntArray)
        rows_[i].bytes.assign(static_cast<const char*>(item.value), 4 * static_cast<size_t>(item.size));
    }
    touched_.assign(config.touched, config.touched + Config::kTouchedSlots);
    linuxMode_ = config.linuxMode;
    linuxSyntax_ = specialChars.linuxSyntax;
  }

  void restore() const {
    if (rows_.size() != static_cast<size_t>(confItems.count)) return;
    for (int i = 0; i < confItems.count; ++i) {
      ConfItem& item = confItems.rows[i];
      const Row& saved = rows_[i];
      item.intValue = saved.intValue;
      if (item.value && item.type == ConfItemType::String)
        std::memcpy(item.value, saved.bytes.c_str(), saved.bytes.size() + 1);
      else if (item.value && item.type == ConfItemType::IntArray)
        std::memcpy(item.value, saved.bytes.data(), saved.bytes.size());
    }
    std::memcpy(config.touched, touched_.data(), sizeof(int32_t) * touched_.size());
    config.linuxMode = linuxMode_;
    setLinuxSyntax(linuxSyntax_);
  }

private:
  struct Row {
    int32_t intValue = 0;
    std::string bytes;  // string text or int array elements
  };
  std::vector<Row> rows_;
  std::vector<int32_t> touched_;
  uint8_t linuxMode_ = 0;
  int linuxSyntax_ = 0;
};
