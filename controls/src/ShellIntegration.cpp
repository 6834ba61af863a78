// controls/ShellIntegration.cpp - the Explorer registration over the shell and registry queries.
#include "controls/ShellIntegration.h"

#include "base/ShellQueries.h"

ShellIntegration shellIntegration;

int ShellIntegration::specialFolder(int folderId, char* path, int size) {
  return ::specialFolder(folderId, path, size);
}

char* ShellIntegration::programFilesDir(char* buffer, int size) {
  if (buffer) return ::programFilesDir(buffer, size);
  return ::programFilesDir(programFiles, static_cast<int>(sizeof programFiles));
}

bool ShellIntegration::isArchiveTypeRegistered() { return ::isArchiveTypeRegistered(); }

bool ShellIntegration::isExtensionAssociated(const char* extension) {
  return ::isExtensionAssociated(extension);
}
