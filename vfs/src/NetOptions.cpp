// vfs/src/NetOptions.cpp - the viewer's network settings carried into the engine's records.
#include "vfs/NetOptions.h"

#include <cstdlib>
#include <cstring>

#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "vfs/TCPCore.h"

// Parses one setting from text and stores it, numbers in both option records alike; null text,
// other items and too small numbers change nothing.
void setNetOption(int item, const char* text) {
  if (!text) return;
  long value = std::strtol(text, nullptr, 10);
  if (item == 1) {
    if (value < 200) return;
    globalToolOptions.webTimeout = currentToolOptions.webTimeout = static_cast<int32_t>(value);
  } else if (item == 2) {
    if (value <= 0) return;
    // Widened before multiplying, since 5000 becomes 5000000000, which exceeds 32 bits.
    globalToolOptions.webLimit = currentToolOptions.webLimit = static_cast<int64_t>(value) * 1000000;
  } else if (item == 3) {
    char host[190];
    copyString(host, text, sizeof host);
    int port = 0;
    if (char* colon = std::strchr(host, ':')) {
      *colon = '\0';
      port = std::atoi(colon + 1);
    }
    // A missing port, or one that parses to zero, becomes 80.
    setProxy(host, port ? port : 80);
  }
}
