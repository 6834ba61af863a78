// textstore/TextStore.h - the one store of loaded texts with global line numbers.
#pragma once

// Declared only: views and view states hold the store by pointer.
class TextStore;
