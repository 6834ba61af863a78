// textstore/StatusFigures.h - the paper distance and the speeds that the status lines show.
#pragma once

#include <cstdint>

// Seven lines fill 2.54 cm of paper.
void linesToDistance(int64_t lines, double* km, double* miles);
// Distance of a line count and the speeds of covering it in the elapsed time; all speeds 0 when
// no time passed. Mach is km/h / 1234.8.
void loadSpeedStats(int64_t lines, int64_t elapsedMs, double* km, double* kmPerHour,
                    double* miles, double* milesPerHour, double* mach);
