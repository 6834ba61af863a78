// controls/ControlSeams.h - hands the controls' and the frame's operations to the libraries
// below them that call them (the configuration's services).
#pragma once

// Called once at start-up, before the configuration is read and before the first view handles
// a message.
void installControlSeams();
