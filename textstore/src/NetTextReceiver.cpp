// textstore/NetTextReceiver.cpp - the receiver of network text.
#include "textstore/NetTextReceiver.h"

NetTextReceiver netTextReceiver;

void NetTextReceiver::clearText() {}
