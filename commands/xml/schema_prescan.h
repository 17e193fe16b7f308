// A schema file read once on its own before the library's schema builder
// sees it: that builder walks the schema's elements recursively and writes
// every content model out in full (a particle that occurs n times n times, a
// group reference as a copy of the group), so nesting and size are bounded
// here, where the file is only scanned.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

// What the schema files of one load have defined so far, for references
// from the next ones: each named group's and complex type's particles.
class SchemaSizes {
 public:
  void Clear() { sizes.clear(); files = 0; }
  // Kind ("group" or "type") and local name.
  using Key = std::pair<std::string, std::string>;
  std::map<Key, uint64_t> sizes;
  uint32_t files = 0;
};

// Scans the schema file at path. Why it is refused, or none: nesting past
// the bound, a content model with more particles than the bound, a pattern
// whose matching could take without end, a document type declaration (whose
// content models the library would build without the bounds of the
// document's own), more schema files in the load than the bound. A file that
// does not scan as XML is left to the library to report.
std::optional<std::string> PrescanSchema(const std::string& path, SchemaSizes& sizes);
