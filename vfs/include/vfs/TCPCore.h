// vfs/TCPCore.h - the TCP core of the network clients.
#pragma once

// Least form until the TCP core is built: its proxy setting is the configuration's proxy
// record (setProxy, proxyHost, proxyPort, isProxyConfigured).
#include "config/NetOptions.h"
