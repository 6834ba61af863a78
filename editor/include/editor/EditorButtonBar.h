// editor/EditorButtonBar.h - a bar of nine editor buttons with tooltips and hit testing.
#pragma once

class EditorButtonBar {
public:
  static constexpr int kButtons = 9;

  struct Button {
    const char* tooltip = "";
    int left = 0, top = 0, right = 0, bottom = 0;
    bool pressed = false;
  };

  EditorButtonBar();                 // tooltips set, no rectangles
  void clearRects();
  void clearFlags();                 // the toggle flag and every pressed state
  // Button 0..8 gets its rectangle and the bar counts as defined; other numbers are ignored.
  void setRect(int button, int left, int top, int right, int bottom);
  bool isPressed(int button) const;  // false outside 0..8
  // The first button whose rectangle holds the point (bounds included); -1 for none or while
  // no rectangle is defined.
  int hitTest(int x, int y) const;
  // As hitTest; without the toggle flag the hit button becomes the only pressed one, with it
  // the hit button is released.
  int click(int x, int y, int unused);

  bool defined = false;
  bool toggle = false;
  Button buttons[kButtons];
};

// Task-log helpers: 'Y', 'M', 'D', 'h', 'm' match a digit, 'i' and 'o' a digit or "-", every
// other pattern character itself; the text must cover the whole pattern.
bool matchesPattern(const char* text, const char* pattern);
// Minutes of up to four leading digits hhmm (600, 60, 10 and 1 per digit).
int parseHhmm(const char* text);
// "%02u%02u" of the hours and minutes into out (at least 5 bytes); returns out.
char* formatHhmm(int minutes, char* out);
