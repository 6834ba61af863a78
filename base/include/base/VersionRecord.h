// base/VersionRecord.h - the "$version:" record of key=value pairs.
#pragma once

class StringMap;

// Reads the pairs of a record "$version:key=value,key=value$" within the first 290 characters
// of text (length bytes) into map. A pair whose value is not ended by "," or "$" ends the
// reading and is not stored. 0; 9 when the text does not begin with "$version:" (nothing
// stored) or a pair cannot be stored (reported).
[[nodiscard]] int parseVersionRecord(const char* text, int length, StringMap& map);
