// base/WideName.h - a file name held in its 8-bit and its wide form.
#pragma once

#include <cstdint>

// Holds a file name given in one form and makes the other for the wide file API, by the
// file-name mode of the current options: UTF-8 names ("-uname", utf8Names), escape names
// ("-tname", wideNames: characters above 255 as "<%04X>" in 8-bit names) or ANSI names through
// the wide API (ansiWideNames). A name that is too long, or that does not convert completely, is
// refused: the accessor returns none and failed() is true, so that no other file is opened.
class WideName {
public:
  static constexpr int kNarrowMax = 1009; // characters of a given 8-bit name
  static constexpr int kNarrowMade = 1000; // bytes of an 8-bit form made from the wide one
  static constexpr int kWideMax = 1000;   // units of the wide form

  // Clears the holder and takes the name (none counts as an empty name); a longer name is
  // refused.
  void fromNarrow(const char* name);
  void fromWide(const wchar_t* name);
  // The wide form: the given one unchanged, else converted from the 8-bit form (empty when no
  // file-name mode is on). None when no form was given or the conversion failed.
  const wchar_t* wide();
  // The 8-bit form: the given one unchanged, else converted from the wide form. None when no
  // form was given or the conversion failed (a character without a form in the ANSI page, or a
  // result above 1000 bytes).
  const char* narrow();
  bool failed() const { return failed_; }

private:
  bool narrowToWide();
  bool wideToNarrow();

  char narrow_[1020] = {};   // the 8-bit form
  wchar_t wide_[1001] = {};  // the wide form
  int source_ = 0;           // 1 narrow given, 2 wide given
  bool failed_ = false;      // the last conversion failed
  bool refused_ = false;     // the given name was too long
};
