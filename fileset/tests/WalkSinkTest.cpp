// fileset/tests/WalkSinkTest.cpp - installing a walk sink: scopes nest and put the sink before
// back, and the office converter's raw pieces reach the sink's own function with its context.
#include <gtest/gtest.h>

#include <string>

#include "fileset/WalkSink.h"
#include "vfs/OfficeText.h"

namespace {

int takeRawPiece(void* context, const char* text, int length) {
  static_cast<std::string*>(context)->append(text, static_cast<size_t>(length));
  return 0;
}

TEST(WalkSink, ScopesNestAndTheConverterFollowsTheInstalledSink) {
  const WalkSink* before = installWalkSink(nullptr);
  std::string outer, inner;
  WalkSink outerSink;
  outerSink.context = &outer;
  outerSink.rawLine = takeRawPiece;
  WalkSink innerSink;  // without a raw-line function
  innerSink.context = &inner;
  {
    WalkSinkScope outerScope(outerSink);
    EXPECT_EQ(&walkSink(), &outerSink);
    ASSERT_TRUE(officeRawLineSink.line);
    officeRawLineSink.line(officeRawLineSink.context, "abc", 2);
    {
      WalkSinkScope innerScope(innerSink);
      EXPECT_EQ(&walkSink(), &innerSink);
      EXPECT_FALSE(officeRawLineSink.line);
    }
    EXPECT_EQ(&walkSink(), &outerSink);
    ASSERT_TRUE(officeRawLineSink.line);
    officeRawLineSink.line(officeRawLineSink.context, "xyz", 3);
  }
  EXPECT_EQ(outer, "abxyz");
  EXPECT_EQ(inner, "");
  // Without a sink the walk sees the empty one.
  EXPECT_FALSE(walkSink().snapOutput);
  EXPECT_FALSE(officeRawLineSink.line);
  (void)installWalkSink(before);
}

}  // namespace
