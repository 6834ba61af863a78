// config/LanguageTable.h - the language definitions of the configuration file.
#pragma once

// Least form until the language reader exists: the table holds no languages.
class LanguageTable {
public:
  // Number of languages defined.
  int count() const { return 0; }
};
