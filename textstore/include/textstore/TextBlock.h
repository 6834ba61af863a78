// textstore/TextBlock.h - one loaded text: its name, bytes, line starts and attribute words.
#pragma once

// Declared only: view states and the view services refer to blocks by pointer.
class TextBlock;
