/*
 * Manages the runtime's typed arrays. Each array is two low-memory blocks: a header of four words
 * followed by a table of 32-bit item addresses, and an items block. The table's address, as a
 * word, is the array's handle and the key into a process-wide map of records. Every accessor looks
 * up the record first, so an unknown handle gives 0, null, "?", "" or false. SetArrayItem parses a
 * script literal according to the type code, and FormatArrayItem writes an item back in the same
 * literal form. String items hold runtime string addresses, which the array frees when they are
 * overwritten or released.
 */
#include <runtime/array_blocks.h>
#include <runtime/script.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

#include <host/word_pointer.h>
#include <platform_low_memory.h>
#include <runtime/core_library.h>
#include <runtime/runtime_strings.h>

namespace runtime {
namespace {

// Four 32-bit words: count, item size, type code, and a fourth word written as zero. The table
// follows directly after them.
constexpr size_t kHeaderBytes = 16;

// Keeps the count, type and item size as they were at creation, and these are what later calls
// rely on. It also keeps the items pointer, which table entries are checked against before any
// item is touched.
struct ArrayRecord {
  unsigned char* header = nullptr;  // header words, then the table
  unsigned char* items = nullptr;   // count items of itemSize bytes, in creation order
  uint32_t count = 0;
  uint32_t type = 0;
  uint32_t itemSize = 0;
};

std::unordered_map<uint32_t, ArrayRecord>& Records() {
  static auto* records = new std::unordered_map<uint32_t, ArrayRecord>;  // outlives every plug-in's unload
  return *records;
}

const ArrayRecord* Find(uint32_t array) {
  auto it = Records().find(array);
  return it == Records().end() ? nullptr : &it->second;
}

// memcpy makes no assumption about the alignment of the address.
void WriteWord(unsigned char* at, uint32_t word) { std::memcpy(at, &word, sizeof word); }

uint32_t ReadWord(const unsigned char* at) {
  uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Base 0 lets strtoll take 0x hex and 0-prefixed octal, so "010" is 8. The end must be the
// terminator, and ERANGE or a value outside [low, high] fails.
bool ParseInteger(const std::string& text, long long low, long long high, long long* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 0);
  if (*end != '\0' || errno != 0 || v < low || v > high) return false;
  *out = v;
  return true;
}

bool ParseUnsigned32(const std::string& text, unsigned long long* out) {
  // strtoull would accept "-1" and wrap it to the largest value, so a leading minus is refused
  // first. "0xFFFFFFFF" passes and "0x100000000" fails the bound.
  if (text.empty() || text[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0' || errno != 0 || v > 0xFFFFFFFFull) return false;
  *out = v;
  return true;
}

// Straight to float: through a double the literal would be rounded twice and
// could land on the other float of a near tie.
bool ParseFloat(const std::string& text, float* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  if (*end != '\0' || end == text.c_str()) return false;
  // A finite value beyond the float range is refused, not stored as infinity.
  if (errno == ERANGE && std::isinf(v)) return false;
  *out = v;
  return true;
}

// Unlike ParseFloat, errno is not consulted here, so an out-of-range literal is stored as whatever
// strtod returned.
bool ParseReal(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || end == text.c_str()) return false;
  *out = v;
  return true;
}

// A "quoted" text with \n, \t and \x for any other x; false when unquoted.
bool ParseQuoted(const std::string& literal, std::string* out) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return false;
  out->clear();
  for (size_t i = 1; i + 1 < literal.size(); ++i) {
    char c = literal[i];
    if (c == '\\' && i + 2 < literal.size()) {
      char e = literal[++i];
      *out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    } else if (c == '"') {
      return false;  // an inner quote must be escaped
    } else {
      *out += c;
    }
  }
  return true;
}

// The inverse of ParseQuoted: quote and backslash get a backslash, and newline and tab become \n
// and \t, so the output parses back to the same text.
std::string Quote(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    if (*p == '\n') {
      out += "\\n";
    } else if (*p == '\t') {
      out += "\\t";
    } else {
      out += *p;
    }
  }
  return out + "\"";
}

template <class T>
std::string Shortest(T value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

template <class T>
T Load(const void* item) {
  // Items are reached through word addresses, so they are read and written with memcpy rather than
  // through typed pointers.
  T v;
  std::memcpy(&v, item, sizeof v);
  return v;
}

template <class T>
void Store(void* item, T v) {
  std::memcpy(item, &v, sizeof v);
}

}  // namespace

uint32_t ArrayItemSize(uint32_t typeCode) {
  // Indexed by type code. A code at or beyond kArrayElementCodes has size 0, which CreateArray
  // refuses.
  static constexpr uint32_t kSizes[kArrayElementCodes] = {4, 4, 4, 1, 1, 2, 4, 8, 8, 4};
  return typeCode < kArrayElementCodes ? kSizes[typeCode] : 0;
}

uint32_t CreateArray(uint32_t typeCode, uint32_t count) {
  // Registers ReleaseArray as the releaser once, on the first creation, through a function-local
  // static.
  static const bool releaserSet = [] {
    SetArrayReleaser([](uint32_t block) { ReleaseArray(block); });
    return true;
  }();
  (void)releaserSet;
  uint32_t itemSize = ArrayItemSize(typeCode);
  // The table must stay addressable by 32-bit entries and a signed size.
  if (itemSize == 0 || count > 0x7FFFFFFFu / 8) return 0;
  auto* header = static_cast<unsigned char*>(platform::LowAllocate(kHeaderBytes + size_t{count} * 4));
  auto* items = static_cast<unsigned char*>(platform::LowAllocate(size_t{count} * itemSize));
  // Either allocation failing frees both blocks and returns 0, the same value the size check
  // returns.
  if (!header || !items) {
    platform::LowFree(header);
    platform::LowFree(items);
    return 0;
  }
  WriteWord(header + 0, count);
  WriteWord(header + 4, itemSize);
  WriteWord(header + 8, typeCode);
  WriteWord(header + 12, 0);
  // Each entry starts as the address of its own item, so entry i points to item i in creation
  // order.
  for (uint32_t i = 0; i < count; ++i)
    WriteWord(header + kHeaderBytes + size_t{i} * 4, PointerToWord(items + size_t{i} * itemSize));
  // The handle is the table's address, not the header's, so the header words sit 16 bytes before
  // it.
  uint32_t table = PointerToWord(header + kHeaderBytes);
  Records()[table] = ArrayRecord{header, items, count, typeCode, itemSize};
  return table;
}

bool IsArrayBlock(uint32_t array) { return Find(array) != nullptr; }

bool ReleaseArray(uint32_t array) {
  auto it = Records().find(array);
  if (it == Records().end()) return false;
  const ArrayRecord& r = it->second;
  // The items block holds every item whatever order the table is in now.
  if (r.type == kStringElement) {
    for (uint32_t i = 0; i < r.count; ++i) {
      uint32_t text = ReadWord(r.items + size_t{i} * r.itemSize);
      // Zero marks a NULL string, which has nothing to free.
      if (text) FreeRuntimeString(WordToPointer<char>(text));
    }
  }
  platform::LowFree(r.items);
  platform::LowFree(r.header);
  // r refers into this map entry, so the erase comes after the last use of r.
  Records().erase(it);
  return true;
}

size_t LiveArrayCount() { return Records().size(); }

std::optional<ArrayHeaderWords> ReadArrayHeader(uint32_t array) {
  const ArrayRecord* r = Find(array);
  if (!r) return std::nullopt;
  ArrayHeaderWords h;
  h.size = static_cast<int32_t>(ReadWord(r->header + 0));
  h.itemSize = ReadWord(r->header + 4);
  h.type = ReadWord(r->header + 8);
  h.index = static_cast<int32_t>(ReadWord(r->header + 12));
  return h;
}

uint32_t ArrayEntry(uint32_t array, uint32_t i) {
  const ArrayRecord* r = Find(array);
  if (!r || i >= r->count) return 0;
  // Returns the entry as it is now in the table, which may differ from the address written at
  // creation.
  return ReadWord(r->header + kHeaderBytes + size_t{i} * 4);
}

void* ArrayItem(uint32_t array, uint32_t i) {
  const ArrayRecord* r = Find(array);
  if (!r || i >= r->count) return nullptr;
  uint32_t entry = ArrayEntry(array, i);
  // Only addresses inside this block's items are followed.
  uintptr_t first = reinterpret_cast<uintptr_t>(r->items);
  uintptr_t address = entry;
  // For example, with 3 items of 4 bytes at A, entries from A up to A+8 pass, but A+9 fails
  // because A+9+4 goes past A+12.
  if (address < first || address + r->itemSize > first + size_t{r->count} * r->itemSize) return nullptr;
  return WordToPointer(entry);
}

bool SetArrayString(uint32_t array, uint32_t i, const char* text) {
  const ArrayRecord* r = Find(array);
  // Goes through the table entry, so after a reorder, index i names whichever item the table now
  // points to. The old string is freed before the new copy is stored, and null text stores 0.
  void* item = ArrayItem(array, i);
  if (!r || !item || r->type != kStringElement) return false;
  uint32_t old = Load<uint32_t>(item);
  if (old) FreeRuntimeString(WordToPointer<char>(old));
  Store<uint32_t>(item, text ? PointerToWord(AllocateRuntimeString(text)) : 0);
  return true;
}

bool SetArrayItem(uint32_t array, uint32_t i, const std::string& rawLiteral, std::string* error) {
  const ArrayRecord* r = Find(array);
  void* item = ArrayItem(array, i);
  if (!r || !item) {
    *error = "no item " + std::to_string(i);
    return false;
  }
  std::string literal = TrimScriptText(rawLiteral);
  long long integer = 0;
  unsigned long long word = 0;
  double real = 0;
  bool ok = false;
  switch (r->type) {
    case 0:
    case 9:
      ok = ParseInteger(literal, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &integer);
      if (ok) Store<int32_t>(item, static_cast<int32_t>(integer));
      break;
    case 1: {
      float single = 0;
      ok = ParseFloat(literal, &single);
      if (ok) Store<float>(item, single);
      break;
    }
    case kStringElement: {
      std::string text;
      // An unquoted NULL clears the item; any other value must be a quoted literal.
      if (literal == "NULL") return SetArrayString(array, i, nullptr);
      ok = ParseQuoted(literal, &text);
      // Returns without setting *error, because r, the item and the string type were already
      // checked, which is all SetArrayString tests.
      if (ok) return SetArrayString(array, i, text.c_str());
      break;
    }
    case 3:
    case 4:
      // "0x1FF" is 511 and is refused rather than wrapped to 255.
      ok = ParseInteger(literal, 0, 255, &integer);
      if (ok) Store<uint8_t>(item, static_cast<uint8_t>(integer));
      break;
    case 5:
      ok = ParseInteger(literal, 0, 65535, &integer);
      if (ok) Store<uint16_t>(item, static_cast<uint16_t>(integer));
      break;
    case 6:
      ok = ParseUnsigned32(literal, &word);
      if (ok) Store<uint32_t>(item, static_cast<uint32_t>(word));
      break;
    case 7:
      ok = ParseReal(literal, &real);
      if (ok) Store<double>(item, real);
      break;
    case 8:
      // The bounds span the whole long long range, so only strtoll's ERANGE refuses an overflowing
      // literal.
      ok = ParseInteger(literal, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), &integer);
      if (ok) Store<int64_t>(item, static_cast<int64_t>(integer));
      break;
    default: break;
  }
  if (!ok) *error = "type " + std::to_string(r->type) + " cannot hold " + literal;
  return ok;
}

// Produces the literal forms that SetArrayItem accepts: quoted and escaped text, NULL, and
// shortest round-trip reals.
std::string FormatArrayItem(uint32_t array, uint32_t i) {
  const ArrayRecord* r = Find(array);
  const void* item = ArrayItem(array, i);
  if (!r || !item) return "?";
  switch (r->type) {
    case 0:
    case 9: return std::to_string(Load<int32_t>(item));
    case 1: return Shortest(Load<float>(item));
    case kStringElement: {
      uint32_t text = Load<uint32_t>(item);
      return text ? Quote(WordToPointer<const char>(text)) : "NULL";
    }
    case 3:
    case 4: return std::to_string(Load<uint8_t>(item));
    case 5: return std::to_string(Load<uint16_t>(item));
    case 6: return std::to_string(Load<uint32_t>(item));
    case 7: return Shortest(Load<double>(item));
    case 8: return std::to_string(Load<int64_t>(item));
    default: return "?";
  }
}

std::string FormatArrayItems(uint32_t array) {
  const ArrayRecord* r = Find(array);
  // An unknown handle gives the same empty text as an array with no items.
  if (!r) return "";
  std::string out;
  for (uint32_t i = 0; i < r->count; ++i) {
    if (i) out += ", ";
    out += FormatArrayItem(array, i);
  }
  return out;
}

}  // namespace runtime
