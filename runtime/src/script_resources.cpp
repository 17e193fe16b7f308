// `orvek-host run` lines that set up the runtime's resource libraries and
// show what they were asked:
//
//   RESOURCES MODULES                    loads the module libraries into the core block
//   RESOURCES USE OBJECT 1-3, 7          marks numbers as in use
//   RESOURCES FREE OBJECT 2              marks numbers as free again
//   RESOURCES IMAGE 5 640 480            image 5 is 640 x 480
//   RESOURCES MATRIX 2 100 50 10 5       matrix 2: width, depth, columns, rows
//   RESOURCES ASKED                      prints every question since the last ASKED
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <vector>

#include <runtime/resource_modules.h>
#include <runtime/script.h>

namespace runtime {
namespace {

bool ParseNumber(const std::string& text, int32_t* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

std::vector<std::string> Words(const std::string& rest) {
  std::vector<std::string> words;
  std::string current;
  for (char c : rest + " ") {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!current.empty()) words.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return words;
}

// Far above the largest bound a search has (131072), well below what a
// mistyped range would make the table hold.
constexpr int64_t kLongestRange = 1 << 20;

// "7" or "1-3" (a range needs its low end first).
bool ParseNumberOrRange(const std::string& word, int32_t* low, int32_t* high) {
  size_t dash = word.find('-', 1);
  if (dash == std::string::npos) {
    if (!ParseNumber(word, low)) return false;
    *high = *low;
    return true;
  }
  return ParseNumber(word.substr(0, dash), low) && ParseNumber(word.substr(dash + 1), high) && *low <= *high &&
         int64_t{*high} - *low < kLongestRange;
}

bool MarkNumbers(const std::vector<std::string>& words, bool inUse, std::string* error) {
  ResourceKind kind;
  if (words.size() < 2 || !ParseResourceKind(words[1], &kind)) {
    *error = "RESOURCES " + words[0] + " takes a kind (OBJECT, IMAGE, ...) and numbers";
    return false;
  }
  for (size_t i = 2; i < words.size(); ++i) {
    int32_t low, high;
    if (!ParseNumberOrRange(words[i], &low, &high)) {
      *error = "not a number or range: " + words[i];
      return false;
    }
    for (int64_t n = low; n <= high; ++n) SetResourceInUse(kind, static_cast<int32_t>(n), inUse);
  }
  return true;
}

bool ParseNumbers(const std::vector<std::string>& words, size_t count, int32_t* out, std::string* error) {
  if (words.size() != count + 1) {
    *error = "RESOURCES " + words[0] + " takes " + std::to_string(count) + " numbers";
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!ParseNumber(words[i + 1], &out[i])) {
      *error = "not a number: " + words[i + 1];
      return false;
    }
  }
  return true;
}

bool IsMove(RuntimeFunction f) {
  return f == RuntimeFunction::MoveLeft || f == RuntimeFunction::MoveRight || f == RuntimeFunction::MoveUp ||
         f == RuntimeFunction::MoveDown;
}

std::string Prefix(RuntimeFunction f) {
  return std::string("asked ") + LibraryFileName(f) + " " + DecoratedName(f);
}

// One line per run of questions to the same function; consecutive numbers
// shown as ranges, so a search over thousands of numbers stays readable.
void PrintAsks(std::ostream& out) {
  const std::vector<RuntimeAsk>& asks = RuntimeAsks();
  if (asks.empty()) {
    out << "asked nothing\n";
    return;
  }
  char buf[96];
  size_t i = 0;
  while (i < asks.size()) {
    RuntimeFunction f = asks[i].function;
    if (IsMove(f)) {
      float distance;
      std::memcpy(&distance, &asks[i].distanceBits, sizeof distance);
      std::snprintf(buf, sizeof buf, " camera %d distance %.9g bits 0x%08x", asks[i].number,
                    static_cast<double>(distance), asks[i].distanceBits);
      out << Prefix(f) << buf << "\n";
      ++i;
      continue;
    }
    std::ostringstream line;
    line << Prefix(f);
    const char* separator = " ";
    while (i < asks.size() && asks[i].function == f) {
      int32_t low = asks[i].number;
      int32_t high = low;
      ++i;
      while (i < asks.size() && asks[i].function == f && high < INT32_MAX && asks[i].number == high + 1) {
        ++high;
        ++i;
      }
      line << separator << low;
      if (high != low) line << "-" << high;
      separator = ", ";
    }
    out << line.str() << "\n";
  }
}

bool ResourcesDirective(ScriptState& state, const std::string& rest, std::string* error) {
  std::vector<std::string> words = Words(rest);
  if (words.empty()) {
    *error = "RESOURCES takes MODULES, USE, FREE, IMAGE, MATRIX or ASKED";
    return false;
  }
  const std::string& verb = words[0];
  if (verb == "MODULES" && words.size() == 1) return LoadResourceModules(error);
  if (verb == "USE") return MarkNumbers(words, true, error);
  if (verb == "FREE") return MarkNumbers(words, false, error);
  if (verb == "IMAGE") {
    int32_t v[3];
    if (!ParseNumbers(words, 3, v, error)) return false;
    SetImageSize(v[0], v[1], v[2]);
    return true;
  }
  if (verb == "MATRIX") {
    int32_t v[5];
    if (!ParseNumbers(words, 5, v, error)) return false;
    SetMatrixSize(v[0], v[1], v[2], v[3], v[4]);
    return true;
  }
  if (verb == "ASKED" && words.size() == 1) {
    PrintAsks(*state.out);
    ClearRuntimeAsks();
    return true;
  }
  *error = "unknown RESOURCES line: " + rest;
  return false;
}

DirectiveRegistrar resourcesDirective("RESOURCES", ResourcesDirective);

}  // namespace
}  // namespace runtime
