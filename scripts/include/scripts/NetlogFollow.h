// scripts/NetlogFollow.h - the process-wide switches of network-log following.
#pragma once

#include <cstdint>

#include "textstore/NetTextReceiver.h"

class TextBlock;
class TextStore;

// The receiver's follow and pause switches; both start off.
extern NetlogFollow& netlogFollow;

// 0 following off, 1 following, 2 following paused.
int netTextFollowing();
