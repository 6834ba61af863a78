// base/tests/TestSupport.h - helpers of the base tests: recorded engine messages, a time zone of
// the C library for a scope, and files written at test time.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

// Engine messages as "kind:text", recorded through the engine.MessageCallback.
inline std::vector<std::string>& recordedMessages() {
  static std::vector<std::string> messages;
  return messages;
}

inline int recordMessage(int kind, const char* text) {
  recordedMessages().push_back(std::to_string(kind) + ":" + text);
  return 0;
}

// The recorded messages joined by "|".
inline std::string joinedMessages() {
  std::string all;
  for (const std::string& m : recordedMessages()) all += (all.empty() ? "" : "|") + m;
  return all;
}

// Sets the C library's time zone for the scope (the system's own zone stays as it is).
class ZoneScope {
public:
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    previous_ = old ? old : "UTC";
    _putenv_s("TZ", zone);
    _tzset();
  }
  ~ZoneScope() {
    _putenv_s("TZ", previous_.c_str());
    _tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

private:
  std::string previous_;
};

inline void writeTestFile(const char* name, const std::string& data) {
  FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
  std::fclose(f);
}
