// controls/MenuEntry.h - one entry of a view's popup menus: its hit area and its text.
#pragma once

#include "view/ButtonRect.h"

struct MenuEntry {
  ButtonRect rect;            // placed by painting
  const char* text = nullptr; // not owned
};
