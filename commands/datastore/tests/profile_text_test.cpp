// The INI store's own check of what it writes through the profile functions,
// which the Windows build relies on: Windows would write these texts as given.
#include <gtest/gtest.h>

#include "profile_text.h"

namespace {

struct Case {
  const char* section;
  const char* key;
  const char* value;
  bool readsBack;
};

TEST(ProfileTextTest, RefusesTextsThatWouldNotReadBack) {
  const Case cases[] = {
      {"game", "level", "3", true},
      {" game ", " level ", " a = b ; c ", true},  // "=" and ";" inside a value read back
      {"game", "level", nullptr, true},            // deletes the key
      {"game", nullptr, nullptr, true},            // deletes the section
      {nullptr, nullptr, nullptr, true},           // a flush
      {"game", "key[1]", "x", true},               // "[" only matters at the start
      {"ga\nme", "level", "3", false},
      {"ga\rme", "level", "3", false},
      {"ga]me", "level", "3", false},
      {"game", "le\nvel", "3", false},
      {"game", "a=b", "3", false},
      {"game", ";level", "3", false},
      {"game", "  ;level", "3", false},  // blanks go before the key is read
      {"game", "[level", "3", false},
      {"game", "level", "line\r\n", false},
      {"game", "level", "one\ntwo", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileTextReadsBack(c.section, c.key, c.value), c.readsBack)
        << "section " << (c.section ? c.section : "(null)") << ", key " << (c.key ? c.key : "(null)")
        << ", value " << (c.value ? c.value : "(null)");
  }
}

}  // namespace
