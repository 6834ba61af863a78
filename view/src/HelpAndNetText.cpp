// view/HelpAndNetText.cpp - the loader's services for the built-in help text and the network
// text ring of a view.
#include "view/View.h"

#include "config/KNConfig.h"

namespace {
constexpr int kNetTextReceiveItem = 301;
}

// Least form until the help text is built: nothing is shown.
void View::showHelp(const char* chapter) { (void)chapter; }

// Least form until the receiver runs: disabled network text is reported; otherwise the
// receiver is not ready and nothing opens.
int View::toggleNetTextFollow(int flag) {
  (void)flag;
  if (!KNConfig::getBool(kNetTextReceiveItem)) {
    msg("Network text is disabled. Use Setup / General to enable.", true, false);
    return 1;
  }
  return 9;
}
