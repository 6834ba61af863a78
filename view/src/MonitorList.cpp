// view/MonitorList.cpp - the display monitors.
#include "view/MonitorList.h"

void refreshMonitors() {}
