// view/ViewSeams.cpp - the operations of the upper libraries, unset until start-up.
#include "view/ViewSeams.h"

ViewSeams viewSeams;
