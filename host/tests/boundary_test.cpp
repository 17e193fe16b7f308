// The boundary as a plug-in meets it: string results, type letters, the
// lifecycle order, all through the runtime stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <host/core_string.h>
#include <host/received_core_data.h>
#include <runtime/core_block.h>
#include <runtime/plugin.h>
#include <runtime/runtime_strings.h>

namespace {

using runtime::Argument;

class Boundary : public ::testing::Test {
 protected:
  // Each test gets its own fixture, loads the probe library and zeroes the string counters, so
  // counts and events cover that test alone.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(probe.Load("BoundaryProbe.dll", &error)) << error;
    runtime::ResetStringCounters();
  }
  // Looks a command up by its name and argument letters, failing the test when none matches.
  const runtime::CommandEntry& Entry(const char* name, const char* args) {
    const runtime::CommandEntry* e = probe.Find(name, args);
    EXPECT_NE(e, nullptr) << name;
    return *e;
  }
  runtime::Plugin probe;
};

TEST_F(Boundary, MakeCoreStringOfTheEmptyTextAllocatesOneByte) {
  // With the block stored MakeCoreString finds its allocator; the address is cleared again further
  // down for the null case.
  StoreCoreData(runtime::CoreBlock());
  char* s = MakeCoreString("");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s[0], '\0');
  // The empty text still takes one byte, its terminator.
  EXPECT_EQ(runtime::AllocatedSize(s), 1u);
  EXPECT_TRUE(runtime::IsLiveString(s));
  FreeCoreString(s);
  EXPECT_EQ(runtime::TimesFreed(s), 1u);
  // With no block stored, MakeCoreString returns null before asking for any allocation.
  StoreCoreData(nullptr);
  EXPECT_EQ(MakeCoreString("x"), nullptr) << "no block received: no allocation";
}

TEST_F(Boundary, StringCommandWithoutOldStringFreesNothing) {
  // A null old string: the command must make its result without any free call, not even one of
  // null.
  runtime::CallResult r = probe.CallWithOldString(Entry("ECHO$", "S"), {Argument::Text("hello")}, nullptr);
  ASSERT_NE(r.text, nullptr);
  EXPECT_STREQ(r.text, "hello");
  // "hello" is five characters plus the terminator.
  EXPECT_EQ(runtime::AllocatedSize(r.text), 6u);
  runtime::StringAllocatorStats s = runtime::StringStats();
  EXPECT_EQ(s.frees + s.nullFrees + s.doubleFrees + s.foreignFrees, 0u);
  // The test frees the result itself, since no later call passes it back.
  runtime::FreeRuntimeString(r.text);
}

TEST_F(Boundary, StringCommandFreesOldStringOnceBeforeMakingItsResult) {
  // The two commands cover a text result and a null result; each gets a fresh old string and fresh
  // counters.
  for (const char* name : {"ECHO$", "NULL TEXT$"}) {
    char* old = runtime::AllocateRuntimeString("previous");
    // Reset after allocating old, so only the call's own events are counted.
    runtime::ResetStringCounters();
    const bool echo = std::strcmp(name, "ECHO$") == 0;
    // ECHO$ takes one text argument ("S"), NULL TEXT$ one integer ("L").
    runtime::CallResult r = probe.CallWithOldString(Entry(name, echo ? "S" : "L"),
                                                    {echo ? Argument::Text("next") : Argument::Int(0)}, old);
    EXPECT_EQ(runtime::TimesFreed(old), 1u) << name;
    EXPECT_EQ(runtime::StringStats().doubleFrees, 0u);
    const auto& events = runtime::StringEvents();
    ASSERT_FALSE(events.empty());
    // The free of old must come first, before any allocation of the result.
    EXPECT_FALSE(events[0].allocation) << name << ": the first event is the free";
    EXPECT_EQ(events[0].block, old);
    if (echo) {
      ASSERT_EQ(events.size(), 2u);
      EXPECT_TRUE(events[1].allocation);
      EXPECT_STREQ(r.text, "next");
      runtime::FreeRuntimeString(r.text);
    } else {
      EXPECT_EQ(r.text, nullptr) << "a null result still frees oldString";
      // Only the free: a null result makes no allocation.
      EXPECT_EQ(events.size(), 1u);
    }
  }
}

TEST_F(Boundary, HeldResultIsPassedBackAndFreedByTheNextCall) {
  const runtime::CommandEntry& echo = Entry("ECHO$", "S");
  // Call passes the result the runtime still holds as the next old string, so the second call
  // frees "one".
  runtime::CallResult first = probe.Call(echo, {Argument::Text("one")});
  runtime::CallResult second = probe.Call(echo, {Argument::Text("two")});
  EXPECT_EQ(runtime::TimesFreed(first.text), 1u);
  EXPECT_STREQ(second.text, "two");
  // Unloading frees the last held result, which makes two allocations and two frees in all.
  probe.Unload();
  runtime::StringAllocatorStats s = runtime::StringStats();
  EXPECT_EQ(s.allocations, 2u);
  EXPECT_EQ(s.frees, 2u) << "the runtime frees the last result it held";
  EXPECT_EQ(s.doubleFrees + s.foreignFrees, 0u);
}

TEST_F(Boundary, EachLetterCarriesItsValue) {
  runtime::CallResult half = probe.Call(Entry("HALF", "F"), {Argument::Float(3.0f)});
  int32_t bitsOf15;
  float f15 = 1.5f;
  // The float's bit pattern, copied out to compare with the integer slot the result came back in.
  std::memcpy(&bitsOf15, &f15, sizeof bitsOf15);
  EXPECT_EQ(half.integer, bitsOf15) << "an F result is the float's bits, not 1 or 2";
  EXPECT_EQ(half.AsFloat(), 1.5f);

  EXPECT_EQ(probe.Call(Entry("SUM", "LL"), {Argument::Int(-7), Argument::Int(3)}).integer, -4);
  // -1 read back as an unsigned word keeps the same bits, 0xFFFFFFFF.
  EXPECT_EQ(probe.Call(Entry("TO WORD", "L"), {Argument::Int(-1)}).word, 0xFFFFFFFFu);
  EXPECT_DOUBLE_EQ(probe.Call(Entry("THIRD", "L"), {Argument::Int(1)}).real, 1.0 / 3.0);
  EXPECT_EQ(probe.Call(Entry("COUNT CALLS", ""), {}).integer, 1);
  runtime::CallResult stored =
      probe.Call(Entry("STORE ARRAY", "HD"), {Argument::Array(0), Argument::Word(0x1234)});
  EXPECT_EQ(stored.letter, '*');
  EXPECT_EQ(stored.word, 0x1234u);
  EXPECT_EQ(probe.Call(Entry("WIDTH", "L"), {Argument::Int(21)}).integer, 42) << "decorated export bound";
}

TEST_F(Boundary, ConstructorRunsBeforeTheCoreDataArrivesAndDestructorAtUnload) {
  // Looked up under its plain name, not a decorated one as the commands are.
  auto lifecycle = reinterpret_cast<int32_t (*)()>(GetProcAddress(probe.Module(), "ProbeLifecycle"));
  ASSERT_NE(lifecycle, nullptr);
  EXPECT_EQ(lifecycle(), 2);
}

}  // namespace
