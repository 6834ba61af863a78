// controls/ControlSeams.h - hands the controls' operations that the view library calls to it.
#pragma once

// Called once at start-up, before the first view handles a message.
void installControlSeams();
