// controls/DelayedSearch.h - dropping a search that waits for its delay, before a command
// puts other text into the view's masks (a remark line, the control editor).
#pragma once

class View;

// Kills the view's search timer (timer 1) and clears its pending state, the view's next-search
// delay and the delay another program asked for.
void cancelDelayedSearch(View* view);
