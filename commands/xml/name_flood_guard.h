// The XML library files the names a document brings (element, attribute,
// entity and notation names, prefixes, namespaces) in tables with a fixed
// number of buckets that never grow: its document's name pool (257), the
// scanner's pool of undeclared elements (29, by local name), a schema's pools
// of element declarations (109) and a document type's maps (193). Each
// lookup walks a whole bucket, so names that share one, by chance or made to,
// cost their count squared. This guard counts every distinct name into the
// bucket the library will use and refuses a name once one bucket would hold
// more than kMaxNamesPerBucket: a lookup then never walks more than that.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include <xercesc/util/XercesDefs.hpp>

inline constexpr uint32_t kMaxNamesPerBucket = 128;
// A schema's local element declarations share a bucket whenever they share a
// name, in however many types (a local "name" or "id" in each): their bound
// is larger.
inline constexpr uint32_t kMaxSchemaElementsPerBucket = 1024;

class NameFloodGuard {
 public:
  void Reset();

  // A name the document's DOM will pool (an element's or attribute's
  // qualified name, local name, prefix, namespace). False once it would take
  // a bucket past the bound; the guard then stays refused.
  bool AddPooledName(std::u16string_view name);
  // An element of the document: its qualified name pooled, and its local name
  // in the scanner's pool of undeclared elements once for each namespace it
  // comes with (uriId as the scanner numbers them).
  bool AddElement(std::u16string_view prefix, std::u16string_view localName, unsigned int uriId);
  // An attribute: qualified name, local name and prefix pooled.
  bool AddAttribute(std::u16string_view qualifiedName);
  // A declared entity, notation or element: pooled, and kept in a map of the
  // document type.
  bool AddDeclaredName(std::u16string_view name);
  // An element declaration of a schema, whatever its scope: the library
  // files each one under its name.
  bool AddSchemaElement(std::u16string_view name);

  bool Refused() const { return refused; }
  // Why, for the report.
  static std::string Reason();

 private:
  template <size_t N>
  bool Count(std::array<uint32_t, N>& buckets, std::u16string_view name, uint32_t bound = kMaxNamesPerBucket);

  // Ordered: a name the document chooses cannot flood them.
  std::set<std::u16string, std::less<>> pooled;
  std::set<std::u16string, std::less<>> declared;
  std::set<std::pair<unsigned int, std::u16string>, std::less<>> elements;
  std::array<uint32_t, 257> poolBuckets{};
  std::array<uint32_t, 29> undeclaredBuckets{};
  std::array<uint32_t, 193> typeMapBuckets{};
  std::array<uint32_t, 109> schemaBuckets{};
  bool refused = false;
};
