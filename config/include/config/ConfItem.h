// config/ConfItem.h - one row of the configuration item table and the table itself.
#pragma once

#include <cstdint>

// Kind of a row; no row has the value 4.
enum class ConfItemType : int32_t {
  Label = 0,    // caption or group box of the setup dialog
  String = 1,   // text value in an owned buffer
  Bool = 2,     // switch 0 or 1 in intValue
  Int = 3,      // number in intValue
  Button = 5,   // push button of the setup dialog
  IntArray = 6, // int32 elements in an owned buffer
};

// Bits of ConfItem::flags.
constexpr int32_t kConfItemDisabled = 1; // the setup dialog greys the control
constexpr int32_t kConfItemStored = 2;   // written to the configuration file (the row has a key)
constexpr int32_t kConfItemInfoArea = 4; // the page's multi-line info field

struct ConfItem {
  int32_t id;              // 101..407, always 101 + row index
  int32_t page;            // 0 page button, 1..9 the setup page that shows the row
  const char* key;         // configuration file key; "" for labels, buttons, dialog-only rows
  ConfItemType type;       // kind of the row
  int32_t size;            // string capacity in characters, int array element count, else 0
  const char* text;        // caption; initial value of a string (pattern rows: value at reset)
  void* value;             // owned buffer made by KNConfig::init (strings, int arrays), or none
  int32_t intValue;        // value of a bool or int row
  const char* defaultText; // text restored at reset for a string row when not empty
  int32_t intDefault;      // default of a bool or int row
  int32_t flags;           // kConfItemDisabled | kConfItemStored | kConfItemInfoArea
  const char* help;        // tooltip and info text of the setup dialog
};

struct ConfItemTable {
  static constexpr int kFirstId = 101;
  static constexpr int kRows = 307;

  ConfItem rows[kRows]; // row index = id - kFirstId
  int32_t count;        // rows in use, kRows
};

// The process-wide table, reached through KNConfig by id.
extern ConfItemTable confItems;
