// vfs/NetOptions.h - the viewer's network settings carried into the engine.
#pragma once

// Item 1 web timeout in ms (below 200 ignored), 2 download limit in megabytes of 1,000,000 bytes
// (0 or less ignored), 3 proxy "host:port" (port 80 when missing or 0). The text is decimal.
void setNetOption(int item, const char* text);
