// config/ConfItems.cpp - the rows of the configuration item table (generated data).
#include "config/ConfItem.h"

ConfItemTable confItems = {
    {
#include "ConfItems.inc"
    },
    ConfItemTable::kRows,
};
