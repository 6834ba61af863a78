// config/NetOptions.h - the network settings of the configuration: the web time-out and
// download limit carried into the engine's option records, and the proxy the HTTP client uses.
#pragma once

// Item 1 web timeout in ms (below 200 ignored), 2 download limit in megabytes of 1,000,000 bytes
// (0 or less ignored), 3 proxy "host:port" (port 80 when missing or 0). The text is decimal.
void setNetOption(int item, const char* text);

// The proxy record, read by the TCP core: copies the host (at most 89 characters) and the port
// and marks the proxy configured. 0.
int setProxy(const char* host, int port);
const char* proxyHost();   // "" when none was set
int proxyPort();           // -1 before a proxy was set
bool isProxyConfigured();
// No proxy (empty host, port 0) without marking one as configured: the TCP core's state when
// neither the configuration nor "ZMT_PROXY" names one.
void clearProxy();
