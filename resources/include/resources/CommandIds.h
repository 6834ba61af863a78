// resources/CommandIds.h - the ids of the view commands: the frame menu's entries, the command
// table's rows and the commands the program sends itself, shared by the resource script and the
// code.
#pragma once

// File.
#define CMD_NEW_TEXT 2000            // a new untitled text in the editor
#define CMD_OPEN 2001                // Open...
#define CMD_APPEND 2002              // Append...
#define CMD_SAVE_ALL 2003            // save all changes
#define CMD_SAVE_AND_END_EDIT 2004   // save all changes and end editing, as CMD_SAVE_ALL_END_EDIT
#define CMD_SAVE_BOOKMARKS 2005      // save bookmark changes
#define CMD_SAVE_AS 2006             // save the edited text as
#define CMD_CLOSE 2007               // Close (Escape)
#define CMD_EXIT 2008                // Exit (Shift+Escape)
#define CMD_HOWTO_RELOAD 2010
#define CMD_EDIT_FIRST_CHANGED 2012  // edit the first changed text
#define CMD_EDIT_NEXT_CHANGED 2013   // edit the next changed text
#define CMD_END_EDIT 2014
#define CMD_REVERT_EDIT 2015
#define CMD_STOP_MONITOR 2016        // stop the file monitor
#define CMD_RELOAD_TEXTS 2017
// Network text.
#define CMD_NET_SHOW 2018
#define CMD_NET_TOGGLE_FOLLOW 2019
#define CMD_NET_FOLLOW 2020
#define CMD_NET_CLEAR 2021
#define CMD_NET_JUMP_OR_PAUSE 2022
#define CMD_NET_SENDER_PREFIX 2023
#define CMD_NET_SETUP 2024
#define CMD_NET_UNFOLLOW 2025
#define CMD_NET_PAUSE 2026
// Search.
#define CMD_FIND 2050
#define CMD_FIND_NEXT 2051
#define CMD_FIND_PREVIOUS 2052
#define CMD_REPEAT_EDIT_TWO_STEPS 2053
#define CMD_REPEAT_EDIT_ONE_STEP 2054
#define CMD_HOWTO_GOTO 2055
#define CMD_HOWTO_BOOKMARK 2056
#define CMD_TOGGLE_FILTER_VIEW 2057
#define CMD_TOGGLE_AUTO_FILTER 2058
#define CMD_HOWTO_REARRANGE_BOOKMARKS 2059
#define CMD_REMARK_LINE 2060
#define CMD_SPACER_LINE 2061
#define CMD_HOWTO_EDIT_REMARK 2062
#define CMD_HOWTO_QUICK_SEARCH 2063
#define CMD_HOWTO_SEARCH_NEARBY 2064
#define CMD_HOWTO_SEARCH_LEFT 2065
#define CMD_HOWTO_QUICK_COPY 2066
#define CMD_HOWTO_COPY_LINE 2067
#define CMD_COPY_SCREEN 2068
#define CMD_HOWTO_COPY_TEXT 2069
#define CMD_HIGHLIGHT_WORD 2070
#define CMD_HOWTO_QUICK_HIGHLIGHT 2071
#define CMD_HOWTO_HIGHLIGHT_ALL 2072
#define CMD_HOWTO_LIMIT_SEARCH 2073
#define CMD_CLEAR_FIND_MASK 2074
#define CMD_CLEAR_PATH_MASK 2075
#define CMD_HOWTO_FILTERED_VIEWS 2076
#define CMD_HOWTO_COPY_INSERT 2078
#define CMD_TOGGLE_FILENAMES 2081
#define CMD_HOWTO_COPY_LINES 2082
#define CMD_TOGGLE_BOOKMARKS 2083
#define CMD_EXPORT_BOOKMARKS 2084
#define CMD_IMPORT_BOOKMARKS 2085
#define CMD_TOGGLE_FILE_LIST 2086
#define CMD_MINIMIZE_ALL 2087
#define CMD_HOWTO_SEARCH_CLICK 2088
#define CMD_HOWTO_CLONE_VIEW 2089
#define CMD_HOWTO_FLY 2090
#define CMD_HOWTO_FLY_TWO 2091
// View.
#define CMD_MAXIMIZE_VIEW 2100
#define CMD_HORIZONTAL_LAYOUT 2101
#define CMD_RESET_VIEWS 2102
#define CMD_ISOLATED_VIEWS 2103
#define CMD_OVERSCAN_MODE 2104
#define CMD_SET_MAIN_FONT 2105
#define CMD_SET_BOOKMARK_FONT 2106
#define CMD_RESET_FONTS 2107
#define CMD_SHOW_BLANKS 2108
#define CMD_HOWTO_WRAP 2109
#define CMD_MAXIMIZE_FRAME 2110
#define CMD_ENLARGE_LEFT 2111
#define CMD_ENLARGE_RIGHT 2112
#define CMD_TOGGLE_MAIN_FONT 2113
#define CMD_TOGGLE_BOOKMARK_FONT 2114
// Edit.
#define CMD_HOWTO_EDIT 2150
#define CMD_SAVE_ALL_END_EDIT 2151
#define CMD_DISCARD_ALL_END_EDIT 2152
#define CMD_UNDO 2153
#define CMD_CUT 2154
#define CMD_COPY 2155
#define CMD_PASTE 2156
#define CMD_EDIT_RESERVED_1 2157     // taken by the editor, which does nothing with it
#define CMD_INDENT_RIGHT 2159
#define CMD_INDENT_LEFT 2160
#define CMD_DUPLICATE_LINE 2161
#define CMD_EDIT_RESERVED_2 2162     // taken by the editor, which does nothing with it
#define CMD_EDIT_RESERVED_3 2163     // taken by the editor, which does nothing with it
#define CMD_HOWTO_REPEAT_EDIT 2164
#define CMD_HOWTO_COPY_VIEWS 2165
#define CMD_MOVE_TO_NEARBY_EDITOR 2166
#define CMD_STEP_TAB_SIZE 2167
#define CMD_STEP_WIDE_TAB_SIZE 2168
#define CMD_TOGGLE_FILTER_HIGHLIGHT 2171
#define CMD_TOGGLE_RESULT_HIGHLIGHT 2172
#define CMD_DELETE_LINE 2173
#define CMD_INSERT_BLANK_LINE 2174
#define CMD_DELETE_TO_LINE_END 2175
#define CMD_TOGGLE_CASE_SEARCH 2176
#define CMD_SELECT_ALL 2178
// Settings.
#define CMD_SETUP 2200
#define CMD_EDIT_CONFIG 2201
#define CMD_RELOAD_CONFIG 2202
#define CMD_HOWTO_JUMP_BOOKMARK 2203
#define CMD_HOWTO_JUMP_FILES 2204
#define CMD_HOWTO_MOVE_HORIZONTALLY 2205
#define CMD_SAVE_CONFIG 2206
#define CMD_CLEAR_HISTORY 2207
#define CMD_CLIP_GROUP_MATCH 2208
#define CMD_ABOUT_CLIP_GROUP_MATCH 2209
#define CMD_LINE_MATCH 2210
#define CMD_ABOUT_LINE_MATCH 2211
#define CMD_ABOUT_NETWORK_TEXT 2212
// Help.
#define CMD_HELP 2250
#define CMD_ABOUT 2251
#define CMD_ABOUT_TOOLTIPS 2259
// Sent by the program to its views.
#define CMD_MEASURE_FONT 2350        // detail: a trace number
#define CMD_REFRESH 2351             // detail: a trace number
#define CMD_CLEAR_DRAW_CACHE 2352
#define CMD_TAKE_SETUP_SWITCH 2355   // detail: the item id, value: its value
#define CMD_CLONE_VIEW 2356          // detail: the source view
