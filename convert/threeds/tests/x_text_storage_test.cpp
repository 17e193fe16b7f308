// The text storage kept between buffers: lent to one buffer at a time, with
// at most the kept bytes left in memory after a large text.
#include "x_text_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <platform_testing.h>

namespace {

const char kHeader[] = "xof 0302txt 0032\nHeader {\n1;\n0;\n1;\n}\n";

// The text of a buffer that wrote the header and one frame.
std::string SmallText(XTextBuffer& buffer) {
  buffer.WriteXHeader();
  buffer.BeginXFrame("Box01");
  buffer.EndXBlock();
  return std::string(buffer.GetXText(), buffer.GetXTextLength());
}

TEST(XTextStorage, ALargeTextLeavesAtMostTheKeptBytesInMemory) {
  const char* region = nullptr;
  {
    XTextBuffer large;
    region = large.GetXText();
    large.WriteXHeader();
    const std::string line(65536, 'x');
    while (large.GetXTextLength() < 8 * kXTextKeptBytes) large.AppendXText(line.c_str());
    ASSERT_FALSE(large.Overflowed());
    ASSERT_GT(platform::ResidentBytes(region, kXTextCapacity), 4 * kXTextKeptBytes);
  }
  XTextBuffer next;
  ASSERT_EQ(next.GetXText(), region) << "the region is lent again";
  EXPECT_LE(platform::ResidentBytes(region, kXTextCapacity), kXTextKeptBytes);
  // The pages given back are new zero pages; the kept ones hold the old text.
  EXPECT_EQ(region[kXTextKeptBytes - 1], 'x');
  for (size_t at = kXTextKeptBytes; at < 8 * kXTextKeptBytes; at += 4093) ASSERT_EQ(region[at], '\0') << at;
  EXPECT_EQ(SmallText(next), std::string(kHeader) + "Frame Box01 {\n}\n");
}

TEST(XTextStorage, ABufferMadeWhileTheRegionIsOutHasItsOwnText) {
  auto first = std::make_unique<XTextBuffer>();
  const char* region = first->GetXText();
  auto second = std::make_unique<XTextBuffer>();
  ASSERT_NE(second->GetXText(), region);
  first->WriteXHeader();
  first->AppendXText("first");
  const std::string secondText = SmallText(*second);
  EXPECT_EQ(std::string(first->GetXText()), std::string(kHeader) + "first");
  EXPECT_EQ(secondText, std::string(kHeader) + "Frame Box01 {\n}\n");
  second.reset();
  first.reset();
  XTextBuffer again;
  EXPECT_EQ(again.GetXText(), region);
  EXPECT_EQ(again.GetXTextLength(), 0u);
  EXPECT_STREQ(again.GetXText(), "");
}

}  // namespace
