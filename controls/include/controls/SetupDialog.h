// controls/SetupDialog.h - the setup dialog over the configuration item table: nine pages,
// every control's id is its item's id and stores its value as it changes; the close box ends
// the dialog.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "controls/ShellIntegration.h"

class View;

struct SetupDialog {
  static constexpr int kTemplateId = 100;
  static constexpr int kTextSize = 10000;
  static constexpr int kPathSize = 590;
  static constexpr int kKeyProbeTimer = 15;
  static constexpr int kCountTimer = 17;

  int templateId = kTemplateId;     // dialog resource
  View* view = nullptr;             // owner
  HWND dialog = nullptr;            // the dialog window while it runs
  int infoControl = -1;             // id of the current page's info control, -1 none
  char text[kTextSize + 1] = {};    // formatting and control reading
  char path[kPathSize + 1] = {};    // path of the configuration file actions
  int32_t messageShown = 0;         // an info text is shown
  int64_t clearTime = 0;            // tick at which the info text is cleared, 0 never
  bool initialised = false;         // the initialisation message was handled
  bool filling = false;             // the controls are being filled: their notices are ours
  int32_t resultAction = 0;         // 0 none, 1 edit, 2 create, 3 overwrite or create, 4 loaded
  uint32_t heldButtons = 0;         // mouse buttons seen held by the key probe

  // Runs the modal dialog owned by the view's window: 0 ended; 9 one runs already ("Dialog
  // already open, please close first").
  int run(View* owner);
  void showPage(int page);
  void fillControls();
  INT_PTR onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The action of a changed control: true when the controls are to be filled again (or the
  // dialog ended because a result action was chosen).
  bool onItemChanged(View* owner, HWND window, int id, bool checked);
  void onKeyProbe(UINT message, WPARAM wParam);
  // Formats into the info control, cleared after the milliseconds (never for 0 or less):
  // 0; 9 without a dialog or info control.
  int showInfo(int milliseconds, const char* format, ...);
  void countReloadFiles();
  void armCountTimer(int milliseconds);
};

// A setup dialog runs (views are not closed meanwhile).
bool isSetupDialogOpen();
bool setupDialogRunning();

// Formats a report; with a dialog the first ": " becomes a colon and a line break, the extra
// text follows after a blank line, and it shows for 7 s; without one it is logged as an error.
void setupReport(const char* extra, SetupDialog* dialog, const char* format, ...);

// Enables or disables a control when it exists.
void enableDlgItem(HWND dialog, int controlId, bool enable);

// The complaint about a network text setting (port 302, lines 304, characters per line 306)
// with the values as they stand, followed by the closing note; "" when the values are fine.
std::string netTextSettingProblem(int id);

// What the setup dialog keeps between and across its runs; at most one dialog runs at a time.
struct SetupSession {
  SetupDialog* running = nullptr;  // the dialog while it runs; none otherwise
  int32_t lastPage = 1;            // the last page shown (1..9), the page the next one opens on
  int historySizeAtOpen = 0;       // history size noted when the dialog opened
  std::string resultPath;          // the path buffer of the last dialog, for its result action
  ShellIntegration shell;          // the Explorer registration the setup items change
};
extern SetupSession setupSession;

// The pending error text of the shell registration is dropped.
void clearSetupPending();
