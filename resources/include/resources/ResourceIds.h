// resources/ResourceIds.h - the ids and names of the program's own resources, shared by the
// resource script and the code.
#pragma once

#define KAVRIN_ICON 500                // the frame window's icon
#define KAVRIN_MENU_NAME "KavrinMenu"  // the frame window's menu bar
#define KAVRIN_LOCK_CURSOR "CWLOCK"    // the cursor of a locked view
#define KAVRIN_SKIN_PNG 510            // the skin sprite sheet, an 800 x 800 PNG (RCDATA)

// The message box dialog and its controls.
#define MESSAGE_DIALOG 2515
#define MESSAGE_TEXT 2310
#define MESSAGE_OK 2399
#define MESSAGE_YES 2398
#define MESSAGE_NO 2397
#define MESSAGE_CANCEL 2396

// The Find dialog (800) and its Find and replace form (820) with their controls.
#define FIND_DIALOG 800
#define FIND_REPLACE_DIALOG 820
#define FIND_TEXT 801
#define FIND_PATH_OR_REPLACE 802
#define FIND_PREVIOUS 803
#define FIND_NEXT 804
#define FIND_FILTERED 805
#define FIND_NOTE 807
#define FIND_CASE 810
#define FIND_REPLACE 811
#define FIND_MORE 812
#define FIND_REFRESH_MESSAGE 1285
