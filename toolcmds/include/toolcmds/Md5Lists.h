// toolcmds/Md5Lists.h - digests of files in blocks, the digest list check and the line sums
// (execMd5Gento and execMd5Check are in ToolCommands.h).
#pragma once

class Coi;
class ZMTMD5;

// Feeds the file to the digest in blocks of 100,090 bytes, adding each block to the byte total.
// 0; 9 when it cannot be read ("cannot read: %s" unless quiet).
[[nodiscard]] int md5UpdateFile(const char* path, ZMTMD5& digest, bool quiet, bool progress);
// The same through the virtual file layer.
[[nodiscard]] int md5OfVirtualFile(Coi* file, ZMTMD5& digest, bool quiet, bool progress);
// The XOR of the digests of every line (without its line end, backslashes as slashes): equal
// sets of lines in any order give the same sum. 0; 9 when the file cannot be read.
[[nodiscard]] int fileLineSum(const char* path, unsigned char out[16]);
// The same over a text in memory; stops at a line longer than 4096 characters. 0.
int textLineSum(const char* text, int length, unsigned char out[16]);
