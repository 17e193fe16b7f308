// Out of memory at any allocation of a load: the load fails as any other
// (no document, the record set), never a crash, and holds nothing after (the
// sanitizer build's leak check at exit).
// The program replaces the global operator new with one that fails at a
// chosen allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "xml_parser.h"
#include "xml_test_files.h"

// What the XML library itself drops on the way out of a failed allocation:
// blocks of its own default memory manager (the scanner's reset state), and
// the input a resolver handed it when the library's wrapper around it could
// not be had. Not this plug-in's to give back.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:xercesc_3_2::MemoryManagerImpl::allocate\nleak:xercesc_3_2::DOMLSParserImpl::resolveEntity\n";
}

namespace {

// The allocation that fails, counted from when it is set; 0: none fails.
size_t g_failAt = 0;
size_t g_counted = 0;

bool ShouldFail() { return g_failAt != 0 && ++g_counted == g_failAt; }

}  // namespace

void* operator new(std::size_t size) {
  if (ShouldFail()) throw std::bad_alloc();
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (ShouldFail()) return nullptr;
  void* p = std::malloc(size ? size : 1);
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

TEST(XmlOutOfMemoryTest, EveryAllocationOfALoadMayFail) {
  XMLParser parser;
  // A DTD beside it, entities, attributes, a schema-free body: most of what
  // a load does.
  WriteTestFile("oom.dtd", "<!ELEMENT r (a*)><!ELEMENT a (#PCDATA)><!ATTLIST a k CDATA 'd'><!ENTITY e 'text'>");
  const std::string path =
      WriteTestFile("oom.xml", "<!DOCTYPE r SYSTEM 'oom.dtd'><r><a k='1'>&e;</a><a>two</a><a k='3'/></r>");
  std::unique_ptr<XMLDocument> whole = parser.Load(path.c_str(), true);
  ASSERT_TRUE(whole) << parser.ErrorRecord().ErrorMessage();
  const int32_t nodes = whole->NodeCount();
  whole.reset();

  size_t failures = 0;
  for (size_t at = 1;; ++at) {
    SCOPED_TRACE("allocation " + std::to_string(at));
    g_counted = 0;
    g_failAt = at;
    std::unique_ptr<XMLDocument> document = parser.Load(path.c_str(), true);
    const bool reached = g_counted >= at;
    g_failAt = 0;
    if (!reached) {
      // Every allocation of the load has failed once: the last load ran whole.
      ASSERT_TRUE(document) << parser.ErrorRecord().ErrorMessage();
      EXPECT_EQ(document->NodeCount(), nodes);
      break;
    }
    ++failures;
    if (document) {
      // A failure the library got over (a cache it did without).
      EXPECT_EQ(document->NodeCount(), nodes);
    } else {
      EXPECT_TRUE(parser.ErrorRecord().HasError());
    }
    document.reset();
  }
  EXPECT_GT(failures, 10u);
}

}  // namespace
