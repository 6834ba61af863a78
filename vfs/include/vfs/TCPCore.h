// vfs/TCPCore.h - the proxy setting of the TCP core.
#pragma once

// Least form until the TCP core is built: the proxy is only stored.
// Copies the host (at most 89 characters) and the port and marks the proxy configured. 0.
int setProxy(const char* host, int port);
const char* proxyHost();   // "" when none was set
int proxyPort();           // -1 before a proxy was set
bool isProxyConfigured();
