// controls/SetupDialog.h - the setup dialog over the configuration item table: nine pages,
// every control's id is its item's id; the settings are kept with OK and given back with
// Cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

class View;

// The values of every configuration item and their touched flags, so that a cancelled setup
// dialog leaves the configuration as it found it.
class SetupSnapshot {
public:
  void take();
  // Puts every value and touched flag back; the ids whose value differed go to changed.
  void restore(std::vector<int>* changed) const;
  // Takes the item's present value and touched flag into the snapshot: a change that is done
  // at once outside the configuration (the registry) stays as it is after Cancel.
  void keep(int id);

private:
  struct Row {
    int32_t intValue = 0;
    std::string bytes;  // string text or int array elements
  };
  std::vector<Row> rows_;
  std::vector<int32_t> touched_;
  uint8_t linuxMode_ = 0;
  int linuxSyntax_ = 0;
};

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
  bool accepted = false;            // ended by OK or by a result action: keep the settings
  uint32_t heldButtons = 0;         // mouse buttons seen held by the key probe
  SetupSnapshot snapshot;           // the settings at opening, for Cancel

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

// The last page shown (1..9) and the history size noted when the dialog opened.
extern int32_t setupLastPage;
extern int setupHistorySizeAtOpen;
