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

// The small dialogs: goto line, remark, word highlight, script rename, About.
#define GOTO_LINE_DIALOG 630
#define GOTO_LINE_GO 631
#define GOTO_LINE_EDIT 632
#define GOTO_LINE_CANCEL 617
#define REMARK_DIALOG 900
#define REMARK_EDIT 901
#define HIGHLIGHT_DIALOG 920
#define HIGHLIGHT_EDIT 921
#define RENAME_DIALOG 925
#define RENAME_EDIT 926
#define ABOUT_DIALOG 2501
#define ABOUT_PRODUCT 2310
#define ABOUT_SUBLINE 2311
#define ABOUT_TEXT 2315
#define ABOUT_OK 2399
#define ABOUT_HELP 2398
// The script and control editor (script call or hotkey; scope button) and the clipboard
// control dialog.
#define SCRIPT_CALL_DIALOG 930
#define SCOPE_BUTTON_DIALOG 940
#define CLIP_CONTROL_DIALOG 950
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
