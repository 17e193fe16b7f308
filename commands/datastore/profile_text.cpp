/*
 * Checks a section, key and value before the INI store writes them. Section and key are trimmed of
 * spaces and tabs first, so a leading blank cannot hide a ';' or '[' at the start of a key.
 */
#include "profile_text.h"

#include <string_view>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

bool ProfileTextReadsBack(const char* section, const char* key, const char* value) {
  if (section) {
    std::string_view s = TrimBlanks(section);
    if (HasLineBreak(s) || s.find(']') != std::string_view::npos) return false;
  }
  if (key) {
    std::string_view k = TrimBlanks(key);
    if (HasLineBreak(k) || k.find('=') != std::string_view::npos) return false;
    if (!k.empty() && (k.front() == ';' || k.front() == '[')) return false;
  }
  // Values are checked only for line breaks; an '=', ';' or ']' inside a value is allowed.
  return !value || !HasLineBreak(value);
}
