// textstore/NetTextReceiver.h - the receiver of network text: its sender prefix mode and its
// ring block.
#pragma once

#include <cstdint>

// The process-wide receiver. Least form until the receiver thread exists: no ring block is
// held, so there is nothing to empty.
struct NetTextReceiver {
  int32_t senderPrefix = 0;  // 0 none, 1 sender address and port, 2 last address part

  // Empties the ring block.
  void clearText();
};

extern NetTextReceiver netTextReceiver;
