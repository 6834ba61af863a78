// scripts/BusyGuard.cpp - the count of running user commands.
#include "scripts/BusyGuard.h"

int32_t userCommandsRunning = 0;
