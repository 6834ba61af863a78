// textstore/StatusFigures.cpp - paper distance and speeds of the status lines.
#include "textstore/StatusFigures.h"

// Converts a line count to paper distance at seven lines per inch, so 700000 lines give 2.54 km,
// then derives speeds from the elapsed milliseconds.
void linesToDistance(int64_t lines, double* km, double* miles) {
  *km = static_cast<double>(lines) * 2.54 / 7 / 100000;
  *miles = *km / 1.609344;
}

void loadSpeedStats(int64_t lines, int64_t elapsedMs, double* km, double* kmPerHour,
                    double* miles, double* milesPerHour, double* mach) {
  linesToDistance(lines, km, miles);
  *kmPerHour = *milesPerHour = *mach = 0;
  // Without positive elapsed time the distances stand and the speeds stay zero.
  if (elapsedMs <= 0) return;
  double seconds = static_cast<double>(elapsedMs) / 1000;
  *kmPerHour = *km * 3600 / seconds;
  *milesPerHour = *miles * 3600 / seconds;
  *mach = *km / seconds / 0.343;
}
