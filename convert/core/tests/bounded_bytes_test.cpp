// The readers' bounded view: a read inside the bytes succeeds, one that
// reaches a byte past them (or starts before them, or whose count times
// stride would wrap) fails and leaves its target as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <convert/bounded_bytes.h>

namespace {

TEST(BoundedBytes, SpansAndRecordsStayInsideTheBytes) {
  const std::vector<uint8_t> held(16, 7);
  const BoundedBytes bytes{held.data(), held.size()};
  struct Case {
    int64_t offset;
    uint64_t count, stride;
    bool held;
  } cases[] = {
      {0, 16, 1, true},           {0, 4, 4, true},       {16, 0, 1, true},  // an empty span at the end
      {12, 1, 4, true},           {13, 1, 4, false},     {17, 0, 1, false}, {-1, 1, 1, false},
      {0, 1, 17, false},          {0, uint64_t{1} << 32, 1, false},  // counts are 32-bit
      {0, 0xFFFFFFFFu, 0xFFFFFFFFu, false},  // a product past the bytes, not wrapped
      {INT64_MAX, 1, 1, false},
  };
  for (const Case& c : cases) {
    const uint8_t* records = bytes.Records(c.offset, c.count, c.stride);
    EXPECT_EQ(records != nullptr, c.held) << c.offset << " " << c.count << " x " << c.stride;
    if (records) {
      EXPECT_EQ(records, held.data() + c.offset);
    }
    if (c.count * c.stride <= 16) {
      const int64_t length = static_cast<int64_t>(c.count * c.stride);
      EXPECT_EQ(bytes.Span(c.offset, length) != nullptr, c.held) << c.offset << " " << length;
      EXPECT_EQ(bytes.Holds(c.offset, length), c.held) << c.offset << " " << length;
    }
  }
  EXPECT_FALSE(bytes.Holds(0, -1));
  EXPECT_EQ(BoundedBytes{}.Span(0, 0), nullptr) << "no bytes held: not even an empty span has a start";
}

TEST(BoundedBytes, ReadsFailWithoutTouchingTheirTarget) {
  const std::vector<uint8_t> held = {1, 0, 0, 0, 2, 0};
  const BoundedBytes bytes{held.data(), held.size()};
  int32_t value = 99;
  EXPECT_TRUE(bytes.Read(0, &value));
  EXPECT_EQ(value, 1);
  value = 99;
  EXPECT_FALSE(bytes.Read(3, &value)) << "two bytes past the end";
  EXPECT_EQ(value, 99);
  EXPECT_FALSE(bytes.Read(-4, &value));
  EXPECT_EQ(value, 99);
  EXPECT_EQ(bytes.ReadOr<int16_t>(4, -1), 2);
  EXPECT_EQ(bytes.ReadOr<int16_t>(5, -1), -1);
  EXPECT_EQ(LoadBytesAs<int16_t>(bytes.Span(4, 2)), 2);
}

}  // namespace
