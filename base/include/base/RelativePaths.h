// base/RelativePaths.h - names below a root folder, file name parts, slash forms of paths and
// the safety test of archive entry names.
#pragma once

// The part of the path below the root, pointing into the path. An empty root, ".", and http or
// https roots give the path; a path equal to the root gives "". A path outside the root warns
// "%s not relative to %s (1)\n" or "%s not relative to \"%s\" (2) %c\n" and gives the path. A
// part that would climb above the root through ".." components warns
// "%s not relative to %s (3)\n" and gives "": a result never leads out of its root.
const char* relativePath(const char* root, const char* path);


// An http or https URL, a drive letter with ':', or a leading '\' or '/'.
bool isAbsolutePath(const char* path);

// The text after the last backslash, else after the last ":", else the whole path.
const char* fileNamePart(const char* path);

// The archive entry safety test; true means unsafe to extract. Backslashes count as "/". Unsafe:
// 513 characters or more, empty, a leading "/", ".", "./", "..", a ".." component, a ":"
// anywhere (drive letters, streams), a component of only dots and blanks, a Windows device name
// as a component (CON, PRN, AUX, NUL, COM1..9, LPT1..9, CONIN$, CONOUT$, also with an
// extension), and without subfolders any "/".
bool isUnsafeRelPath(const char* name, bool subfoldersAllowed);

// A copy with "/" turned into backslashes (unless "-upath" keeps "/"), up to 511 characters; a
// copy with backslashes turned into "/", up to 1013 characters. Thread-local results.
const char* toBackslashPath(const char* path);
const char* toSlashPath(const char* path);
