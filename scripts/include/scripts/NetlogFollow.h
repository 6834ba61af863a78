// scripts/NetlogFollow.h - the process-wide switches of network-log following.
#pragma once

#include <cstdint>

class TextBlock;
class TextStore;

// Set and cleared by the network text commands and the "netlog" statement; both start off.
struct NetlogFollow {
  uint8_t following = 0;  // views keep the newest network text in sight
  uint8_t paused = 0;     // following is on but held
};

extern NetlogFollow netlogFollow;

// 0 following off, 1 following, 2 following paused.
int netTextFollowing();
// True once for each change of the ring's newest lines since the last look.
bool takeNewNetText(const TextBlock* ring);
