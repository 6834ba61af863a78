// textstore/BusyState.h - the mark of a text operation in progress, which the store's lookups
// respect.
#pragma once

// 0 none, 1 load, 2 reload, clipboard or edit. The viewer's BusyScope sets and clears it on the
// user-interface thread; while it is set, TextStore::blockOfAddress and TextStore::blockByName
// find nothing.
extern int busyKind;
