// scripts/NetlogFollow.cpp - the switches of network-log following.
#include "scripts/NetlogFollow.h"

NetlogFollow netlogFollow;

int netTextFollowing() {
  if (!netlogFollow.following) return 0;
  return netlogFollow.paused ? 2 : 1;
}
