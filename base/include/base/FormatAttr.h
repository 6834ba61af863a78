// base/FormatAttr.h - printf-style argument checking for the program's own formatters.
#pragma once

#include <cstdio>

// Format checking as the C runtime in use understands it (C99 formats with mingw's stdio).
#define KV_PRINTF(formatIndex, firstArg) \
  __attribute__((format(__MINGW_PRINTF_FORMAT, formatIndex, firstArg)))
