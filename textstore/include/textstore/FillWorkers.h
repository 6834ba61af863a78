// textstore/FillWorkers.h - the fill workers of a load: plain local text files are read and
// filled into their texts (PlainTextFill) on a small pool of threads while the walk goes on.
// The walk thread creates each file's text in store order with its record's prefix and name
// lines and hands it over with the open file; the fills end in any order, and their counts
// and tab-guess lines are taken over in walk order.
#pragma once

#include <cstdint>

class TextBlock;

// Hands the open text and the file (a Win32 handle, closed by the fill) to a worker; the text's
// fillPending is set here and cleared by the worker once it has closed the text. Waits while
// the workers have enough to do. Walk thread only. 0.
// sizeHint: the file's size when it was seen (counted as its bytes until the fill has ended).
int startPlainFill(TextBlock* block, void* fileHandle, const char* name, int64_t sizeHint);
// Fills handed over and not yet taken over.
bool plainFillsPending();
// Takes over the fills that have ended, in walk order: their lines and bytes go into the
// walk's counts, their lines into the tab guess. With waitMs, waits up to that long for the
// others to end, taking each over as it does. True when a fill was taken over.
bool collectPlainFills(int waitMs = 0);
// Lines of the fills not taken over yet, as far as they have got, and their bytes (at least the
// file's size seen at the start, so that the load limit counts a file as soon as it is taken).
void pendingFillCounts(int64_t* lines, int64_t* bytes);
// The walk stops (engine.stopRequest), but the fills handed over before go on to their end: when the
// store is full (the stream would have stored those texts whole).
void stopWalkKeepFills();
// While held, every fill (whole or in segments, on a worker or on the walk thread) waits at its
// next read: the load-limit question is open, and nothing more is loaded until it is answered.
// A stop request set meanwhile ends the fills when they are let go, keeping what they filled.
void holdFills(bool held);
// Waits for every fill, takes them over and ends the worker threads.
void endFillWorkers();
// The number of worker threads of the next load (0: the machine's cores less one, at most 6).
void setFillWorkerCount(int count);
// Files from that size are filled in segments of at least least bytes side by side (0: the
// defaults, 32 MB and 4 MB).
void setFillSegments(int64_t from, int64_t least);
// Files filled in segments since the program started.
int64_t segmentedFillCount();
