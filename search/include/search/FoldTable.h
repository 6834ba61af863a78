// search/FoldTable.h - the 256-entry translation of characters into their search form.
#pragma once

// Declared only: a view holds its two fold tables by pointer.
struct FoldTable;
