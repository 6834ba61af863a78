// controls/HowToTexts.cpp - the explanatory texts of the "How to" and "About" menu entries,
// shown in the view's info box with a link into the help text.
#include "controls/HowToTexts.h"

#include "resources/CommandIds.h"
#include "view/View.h"

namespace {

// Finds the explanatory text that belongs to a menu command and puts it into a view's info box.
// Two constant tables pair command ids with texts, one for the how-to entries and one for the
// about entries, and lookUp scans either of them. View::showHowTo goes through howToText, which
// first maps an id that borrows another entry's text, while showAboutText searches its table with
// the id as given. Both end in View::setHoverInfo, which copies the text, cuts off the closing
// @(topic) line and keeps the topic for the help link. Both return false for an id without a text.
struct InfoText {
  int id;
  // The last line has to start with @( directly after a line feed and end with a closing bracket,
  // because setHoverInfo searches for that sequence. For the reload entry it stores reload as the
  // topic and shows the text up to the line feed after F5, followed by [more]. Text beyond 789
  // characters is cut before the search, so a longer entry would lose its link.
  const char* text;  // short lines of steps; the last line names the help topic
};

// The order is free, but an id must occur only once: lookUp stops at the first match, so a second
// entry would never be shown. Neighbouring string pieces are joined without a separator, so each
// line break has to be written inside one of them. Entries may share a topic, as the last two do
// with surfkeys.
const InfoText kHowTo[] = {
    {CMD_HOWTO_RELOAD,
     "To reload a single file content:\n1. move the mouse into the text\n2. press F5\n@(reload)"},
    {CMD_HOWTO_GOTO,
     "To jump to a line number:\n1. CTRL+G on blank space,\n   then type the line number\n"
     "2. CTRL+X over \"filename.cpp:123\"\n   or \"textfile.txt (987)\" jumps to\n"
     "   that file and line in a nearby view\n3. CTRL+X on blank space jumps to the\n"
     "   best matching file name in the\n   nearby view's path, same line\n@(gotoline)"},
    {CMD_HOWTO_BOOKMARK,
     "To create a bookmark:\n1. hold down the Alt key\n2. drag over a phrase within a line\n"
     "3. the bookmark keeps the whole line\n   and shows the selection\n"
     "Linux desktops may need the Alt key\nenabled for applications.\n@(bm)"},
    {CMD_HOWTO_REARRANGE_BOOKMARKS,
     "To rearrange bookmarks:\n1. drag a bookmark vertically to move it\n2. drag it sideways to "
     "indent it\n"
     "3. hold CTRL to avoid the jump and the\n   re-indent of the following bookmarks\n@(bmmove)"},
    {CMD_HOWTO_EDIT_REMARK,
     "To edit a bookmark remark line,\n1. double click on it\n2. change the text, press "
     "Enter\n@(rem)"},
    {CMD_HOWTO_QUICK_SEARCH,
     "To search a phrase in the current view:\n1. hold down SHIFT\n"
     "2. drag over the phrase with the\n   left mouse button\n@(shiftsearch)"},
    {CMD_HOWTO_SEARCH_NEARBY,
     "To search a phrase in a nearby view:\n1. hold down SHIFT\n2. drag with the right mouse "
     "button\n"
     "3. the phrase is searched in the next\n   view to the right, else in the\n"
     "   leftmost one (target wrap)\n@(fnearby)"},
    {CMD_HOWTO_SEARCH_LEFT,
     "To search a phrase in a left side view:\n1. open at least two views\n2. hold down SHIFT\n"
     "3. drag with the middle mouse button\n4. the next view to the left searches,\n"
     "   else the rightmost one\n@(fleft)"},
    {CMD_HOWTO_QUICK_COPY,
     "To quick copy a word or phrase,\n1. hold down CONTROL\n2. drag over the phrase\n"
     "3. or: CONTROL, click the first and the\n   last line to copy a block\n"
     "   (PageDown allowed meanwhile)\n@(qcopy)"},
    {CMD_HOWTO_COPY_LINE,
     "To quick copy a whole text line,\n1. hold down CONTROL and SHIFT\n2. click the line\n"
     "3. it is copied without leading and\n   trailing blanks\n@(copyline)"},
    {CMD_HOWTO_COPY_TEXT,
     "To copy a text file content to clipboard:\n1. move the mouse over the text\n"
     "2. press CONTROL+SHIFT+C\n3. in a filtered view the whole result,\n"
     "   in the file list the whole list\n@(copyall)"},
    {CMD_HOWTO_QUICK_HIGHLIGHT,
     "To highlight word(s) in different colors,\n1. move the mouse over a word\n"
     "2. press CONTROL twice quickly: the\n   word's highlight toggles\n"
     "3. the same on blank space clears all\n@(hilite)"},
    {CMD_HOWTO_HIGHLIGHT_ALL,
     "To highlight a word everywhere temporarily:\n1. Mode button: switch on\n"
     "   \"Alt Over (Highlight)\"\n2. hold ALT over a word: it is\n"
     "   highlighted in all views\n@(altover)"},
    {CMD_HOWTO_LIMIT_SEARCH,
     "In global search mode, you can limit\nthe search to some files:\n"
     "1. type words in the PATH mask,\n   e.g. \"lib*.cpp OR read*.txt\"\n"
     "2. Ctrl+N narrows to the file under\n   the mouse, CTRL+U one folder up\n"
     "3. CTRL+M (or INSERT while editing\n   the mask) clears it\n@(pnarrow)"},
    {CMD_HOWTO_FILTERED_VIEWS,
     "Filtered Views show only text lines\nthat match the FIND mask:\n"
     "1. type a word: matching lines list\n2. click a line to browse there\n3. F4 goes back\n"
     "4. automatic filtering is the default;\n   right click on Filter turns it off\n"
     "5. an empty mask shows the file list\n@(fview)"},
    {CMD_HOWTO_COPY_INSERT,
     "Whenever you quick copy text\nwith Copy Auto Insert on\n(Mode button), the copied text\n"
     "is inserted into the editor\nof the same view.\n@(autoinsert)"},
    {CMD_HOWTO_SEARCH_CLICK,
     "Left click on any word in the text\nto open the assistance popup:\n"
     "1. search the word\n2. copy it\n3. highlight it\n4. bookmark it\n@(assist)"},
    {CMD_HOWTO_CLONE_VIEW,
     "Right click on blank space to show the\nassistance popup for blank space:\n"
     "1. clone the view\n2. navigate between files\n@(mkview)"},
    {CMD_HOWTO_FLY,
     "To fly over all text:\n1. press the left button on blank space\n2. move up or down\n"
     "3. speed grows with the distance\n@(surfmouse)"},
    {CMD_HOWTO_FLY_TWO,
     "To fly over text in two windows parallel:\n1. hold SHIFT in the left window\n"
     "2. press the left button on blank space\n3. move up or down\n@(surfparallel)"},
    {CMD_HOWTO_WRAP,
     "To rewrap text in global search mode:\n1. move the mouse into the text\n2. press "
     "CTRL+W\n@(wrap)"},
    {CMD_HOWTO_EDIT,
     "To start editing a text, double click on a word.\n"
     "1. (a single click with one click edit)\n2. \"Stop editing\", \"Save\" or \"Revert\"\n"
     "   at the top right end it\n3. CONTROL+F searches the edited file\n"
     "4. global search returns by \"Stop\n   editing\", a click into \"find:\",\n"
     "   F4 or CONTROL+E\n@(edit)"},
    {CMD_HOWTO_REPEAT_EDIT,
     "How to use the Kavrin Repeat Edit function:\n1. select a word by double click\n"
     "2. type a replacement\n3. CTRL+R finds the next occurrence\n4. CTRL+R again replaces it\n"
     "5. also for inserts and appends\n   with CursorDown\n@(repedit)"},
    {CMD_HOWTO_COPY_VIEWS,
     "Cross copy and move of text blocks\n1. CONTROL and right button selection\n"
     "   copies into the second view's editor\n2. SHIFT and cursor selection, then\n"
     "   CONTROL+DELETE moves the block\n   to the other editor\n@(crosscopy)"},
    {CMD_HOWTO_JUMP_BOOKMARK,
     "If multiple views (windows) are open,\nbookmarks show in the rightmost view:\n"
     "1. left click there jumps\n2. right click from the leftmost view\n"
     "3. middle click from the middle view\n4. SHIFT also sets the PATH mask\n"
     "   to the target file\n@(bmjump)"},
    {CMD_HOWTO_JUMP_FILES,
     "Jump to next file: CONTROL + Page Down\n1. CONTROL+Page Up: previous file\n"
     "2. CONTROL+End, Home: file end, start\n3. CONTROL+SHIFT+Home/End:\n   all "
     "files\n@(surfkeys)"},
    {CMD_HOWTO_MOVE_HORIZONTALLY,
     "Shift text display to the right: SHIFT + Cursor Right\n"
     "1. SHIFT+Cursor Left shifts back\n2. ENTER resets the display\n@(surfkeys)"},
};

// An id listed only here is unknown to howToText, and one listed only in kHowTo is unknown to
// showAboutText, so the caller has to pick the function that fits the id.
const InfoText kAbout[] = {
    {CMD_ABOUT_CLIP_GROUP_MATCH,
     "To match the current text against\nthe words of the clipboard:\n"
     "1. copy a text (up to 1 MB)\n2. Ctrl+Shift+G in the view\n"
     "3. found words show pale green,\n   missing words pale red\n@(cgmatch)"},
    {CMD_ABOUT_LINE_MATCH,
     "This function matches unique lines in\nthe view against the nearby view:\n"
     "1. Ctrl+L switches it on\n2. lines not found show pale red\n"
     "3. moved or repeated lines are\n   not detected\n@(lmatch)"},
    {CMD_ABOUT_TOOLTIPS,
     "If you place the mouse over a button,\na tooltip explains it:\n"
     "1. a tooltip showing \"[...]\" jumps to\n   the related help chapter on a click\n"
     "2. it closes when the mouse moves\n   horizontally outside it\n"
     "3. the large info boxes of the \"How to\"\n   entries jump to the help when\n"
     "   \"[more]\" is clicked\n@(first)"},
};

// 2082 shares the text of 2066.
int textIdOf(int commandId) {
  // Only this id is redirected. All others pass unchanged, also unknown ones, which then simply
  // find no entry. The shared text must stay in kHowTo under CMD_HOWTO_QUICK_COPY, or both
  // commands lose it.
  return commandId == CMD_HOWTO_COPY_LINES ? CMD_HOWTO_QUICK_COPY : commandId;
}

// The result points to a string literal, so it stays valid for the whole run and must not be freed
// or written to.
const char* lookUp(const InfoText* table, int count, int id) {
  for (int i = 0; i < count; ++i)
    if (table[i].id == id) return table[i].text;
  // Null tells the callers to stop before setHoverInfo, which would take a null text as the order
  // to clear the box.
  return nullptr;
}

}  // namespace

const char* howToText(int commandId) {
  // The count comes from the array itself, so a new entry needs no other change. It has to be
  // taken here, because inside lookUp the table is a mere pointer and its sizeof no longer gives
  // the array's size.
  return lookUp(kHowTo, sizeof kHowTo / sizeof kHowTo[0], textIdOf(commandId));
}

bool showAboutText(View* view, int commandId) {
  const char* text = lookUp(kAbout, sizeof kAbout / sizeof kAbout[0], commandId);
  // An unknown id or a missing view changes nothing, and false tells the caller that no text was
  // shown.
  if (!text || !view) return false;
  // The box receives a copy, so cutting the link line out of it leaves the table's literal
  // untouched.
  view->setHoverInfo(text, 0);
  return true;
}

bool View::showHowTo(int commandId) {
  const char* text = howToText(commandId);
  // Returning here keeps a box already on display when the id is unknown.
  if (!text) return false;
  setHoverInfo(text, 0);
  return true;
}
