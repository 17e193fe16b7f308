/*
 * Counts each distinct name once into bucket arrays sized like the library's tables, using the
 * ordered sets to skip repeats. Count bumps a bucket and latches refused when the bucket passes
 * its bound; after that every Add call returns false until Reset clears everything. AddElement,
 * AddAttribute and AddDeclaredName all pool their names first, so one name can count in two
 * tables.
 */
#include "name_flood_guard.h"

using namespace xercesc;

namespace {

// The library's own hash of a name (XMLString::hash, in its word size), into
// modulus buckets.
XMLSize_t BucketOf(std::u16string_view name, XMLSize_t modulus) {
  if (name.empty()) return 0;
  XMLSize_t hash = name[0];
  // For "ab": the hash starts at 97, then 97*38 + 0 + 98 = 3784, which falls in bucket 186 of 257.
  for (size_t i = 1; i < name.size(); ++i) hash = hash * 38 + (hash >> 24) + static_cast<XMLSize_t>(name[i]);
  return hash % modulus;
}

}  // namespace

void NameFloodGuard::Reset() {
  pooled.clear();
  declared.clear();
  elements.clear();
  poolBuckets.fill(0);
  undeclaredBuckets.fill(0);
  typeMapBuckets.fill(0);
  schemaBuckets.fill(0);
  refused = false;
}

std::string NameFloodGuard::Reason() {
  return "A document brings too many distinct names: more than " + std::to_string(kMaxNamesPerBucket) +
         " of them fall into one bucket of the XML library's name tables";
}

template <size_t N>
bool NameFloodGuard::Count(std::array<uint32_t, N>& buckets, std::u16string_view name, uint32_t bound) {
  // The bucket still grows once refused; with bound 128, the 129th distinct name in one bucket
  // trips it.
  if (++buckets[BucketOf(name, N)] > bound) refused = true;
  return !refused;
}

bool NameFloodGuard::AddPooledName(std::u16string_view name) {
  if (refused) return false;
  if (name.empty() || pooled.find(name) != pooled.end()) return true;
  pooled.emplace(name);
  return Count(poolBuckets, name);
}

bool NameFloodGuard::AddElement(std::u16string_view prefix, std::u16string_view localName, unsigned int uriId) {
  if (refused) return false;
  if (!AddPooledName(localName) || !AddPooledName(prefix)) return false;
  if (!prefix.empty()) {
    std::u16string qualified(prefix);
    qualified += u':';
    qualified += localName;
    if (!AddPooledName(qualified)) return false;
  }
  auto key = std::make_pair(uriId, std::u16string(localName));
  // Keyed by namespace too, so one local name under two uriIds counts twice in the same bucket.
  if (elements.find(key) != elements.end()) return true;
  elements.insert(std::move(key));
  return Count(undeclaredBuckets, localName);
}

bool NameFloodGuard::AddAttribute(std::u16string_view qualifiedName) {
  if (!AddPooledName(qualifiedName)) return false;
  const size_t colon = qualifiedName.find(u':');
  if (colon == std::u16string_view::npos) return true;
  return AddPooledName(qualifiedName.substr(0, colon)) && AddPooledName(qualifiedName.substr(colon + 1));
}

bool NameFloodGuard::AddDeclaredName(std::u16string_view name) {
  if (!AddPooledName(name)) return false;
  if (declared.find(name) != declared.end()) return true;
  declared.emplace(name);
  return Count(typeMapBuckets, name);
}

bool NameFloodGuard::AddSchemaElement(std::u16string_view name) {
  if (refused) return false;
  // Not deduplicated: every declaration counts, repeats of one name included.
  return Count(schemaBuckets, name, kMaxSchemaElementsPerBucket);
}
