// view/MonitorList.h - the display monitors.
#pragma once

// Enumerates the display monitors again. Least form until the monitor list exists: nothing.
void refreshMonitors();
