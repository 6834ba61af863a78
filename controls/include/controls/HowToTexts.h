// controls/HowToTexts.h - the explanatory texts that "How to" and "About" menu entries show in
// the info box.
#pragma once

class View;

// The info box text of the "About" entries 2209 (clip group match), 2211 (unique line match)
// and 2259 (click tooltips): true when the id has one and it was shown.
bool showAboutText(View* view, int commandId);

// The how-to text of a command id with its help link line ("@(topic)"), or none.
const char* howToText(int commandId);
