// editor/EditCommands.h - the menu and button commands that start, save and end edits.
#pragma once

class View;

// Runs an editing command of the dispatcher: 2000 new untitled text, 2003 save all changes,
// 2004 and 2151 save all changes and end editing, 2152 discard all changes and end editing,
// 2006 save as, 2012 edit the first changed text, 2013 the next changed text, 2014 end edit,
// 2015 revert the edited text. False for any other id.
bool runEditCommand(View* view, int commandId);
