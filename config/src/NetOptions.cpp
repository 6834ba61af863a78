// config/NetOptions.cpp - the network settings and the proxy record.
#include "config/NetOptions.h"

#include <cstdlib>
#include <cstring>

#include "base/Strings.h"
#include "base/ToolOptions.h"

namespace {

struct ProxySetting {
  char host[90] = {};       // proxy host
  int port = -1;            // -1 before one was set
  bool configured = false;  // set by setProxy
};

// A static inside the function is built at the first call, so all functions here share one record
// that exists whenever it is asked for.
ProxySetting& proxySetting() {
  static ProxySetting setting;
  return setting;
}

}  // namespace

// Values out of range leave the former setting; null text is ignored.
void setNetOption(int item, const char* text) {
  if (!text) return;
  long value = std::strtol(text, nullptr, 10);
  if (item == 1) {
    if (value < 200) return;
    globalToolOptions.webTimeout = currentToolOptions.webTimeout = static_cast<int32_t>(value);
  } else if (item == 2) {
    if (value <= 0) return;
    // Widened to 64 bits before the multiplication, as 5000 times 1000000 exceeds 32 bits.
    globalToolOptions.webLimit = currentToolOptions.webLimit = static_cast<int64_t>(value) * 1000000;
  } else if (item == 3) {
    char host[190];
    copyString(host, text, sizeof host);
    int port = 0;
    if (char* colon = std::strchr(host, ':')) {
      *colon = '\0';
      port = std::atoi(colon + 1);
    }
    // "myhost:8080" gives port 8080; a missing port, or one that reads as 0, becomes 80.
    setProxy(host, port ? port : 80);
  }
}

int setProxy(const char* host, int port) {
  ProxySetting& setting = proxySetting();
  copyString(setting.host, host ? host : "", sizeof setting.host);
  setting.port = port;
  setting.configured = true;
  return 0;
}

const char* proxyHost() { return proxySetting().host; }
int proxyPort() { return proxySetting().port; }
bool isProxyConfigured() { return proxySetting().configured; }

// The configured mark is left as it is, and the port becomes 0 rather than the -1 of an unused
// record.
void clearProxy() {
  ProxySetting& setting = proxySetting();
  setting.host[0] = '\0';
  setting.port = 0;
}
