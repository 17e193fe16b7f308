// A schema file read once on its own before the library's schema builder
// sees it: that builder walks the schema's elements recursively and writes
// every content model out in full (a particle that occurs n times n times, a
// group reference as a copy of the group), so nesting and size are bounded
// here, where the file is only scanned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "name_flood_guard.h"

// One content model of a schema (a complex type or a named group): the
// particles it holds itself and what it copies from other definitions.
struct SchemaDefinition {
  using Key = std::pair<std::string, std::string>;  // "group" or "type", and the local name
  Key key;                                          // an anonymous type has no name
  uint64_t own = 0;
  std::vector<std::pair<Key, uint64_t>> uses;       // what it copies, how many times
};

// Every definition the schema files of one load have made so far: a
// reference into a file read later counts once that file is read, before
// the library builds any of the models (it reads all included files first).
struct SchemaSizes {
  void Clear() {
    definitions.clear();
    files = 0;
    names.Reset();
  }
  std::vector<SchemaDefinition> definitions;
  uint32_t files = 0;
  // The names the schema files bring: the library builds each file's DOM and
  // files its element declarations in tables of fixed size.
  NameFloodGuard names;
};

// Why the definitions are refused, or none: the written-out size of one,
// references resolved by kind and local name (to the largest definition of
// that name), is past the bound. Work in proportion to the definitions and
// their uses.
std::optional<std::string> ContentModelRefusal(const std::vector<SchemaDefinition>& definitions);

// Scans the schema file at path. Why it is refused, or none: nesting past
// the bound, a content model with more particles than the bound, a type with
// more enumeration values than the bound, more names in one bucket of the
// library's tables than the bound, a pattern
// whose matching could take without end, a document type declaration (whose
// content models the library would build without the bounds of the
// document's own), more schema files in the load than the bound. The sizes
// count every definition of the load so far. A file that does not scan as
// XML is refused too: the library would read it without these bounds.
std::optional<std::string> PrescanSchema(const std::string& path, SchemaSizes& sizes);
