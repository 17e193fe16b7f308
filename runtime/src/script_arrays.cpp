// Array variables in `orvek-host run`:
//
//   DIM name(count) TYPE code = v1, v2, ...   makes a block of count items of
//                                             element type code (0 to 9); the
//                                             values fill items 0, 1, ... and the
//                                             rest stay 0 (NULL for strings)
//   PRINT name()                              prints the items in table order
//
// String values are "quoted" or NULL; PRINT shows them the same way.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <vector>

#include <runtime/array_blocks.h>
#include <runtime/script.h>

namespace runtime {
namespace {

// A name starts with a letter or underscore and holds only letters, digits and underscores.
bool IsName(const std::string& name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

bool ParseCount(const std::string& text, long long high, long long* out) {
  // A leading digit is required, so signs and leading blanks, which strtoll would accept, are
  // refused.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be digits and no more than high; with high 9, '10' is refused.
  if (*end != '\0' || errno != 0 || v > high) return false;
  *out = v;
  return true;
}


// "name()" -> name, or "" when the text is not that form.
std::string VariableName(const std::string& text) {
  std::string t = TrimScriptText(text);
  // At least one character must come before the ().
  if (t.size() < 3 || t.compare(t.size() - 2, 2, "()") != 0) return "";
  std::string name = t.substr(0, t.size() - 2);
  return IsName(name) ? name : "";
}

bool Dim(ScriptState& state, const std::string& rest, std::string* error) {
  const std::string usage = "DIM name(count) TYPE code = v1, v2, ...";
  // The first '(' and the first ')' are used, so the count cannot contain parentheses.
  size_t open = rest.find('(');
  size_t close = rest.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open) {
    *error = "usage: " + usage;
    return false;
  }
  std::string name = TrimScriptText(rest.substr(0, open));
  if (!IsName(name)) {
    *error = "not an array name: " + name;
    return false;
  }
  long long count = 0;
  // Counts from 0 to 0x0FFFFFFF are accepted.
  if (!ParseCount(TrimScriptText(rest.substr(open + 1, close - open - 1)), 0x0FFFFFFF, &count)) {
    *error = "not an item count: " + rest.substr(open + 1, close - open - 1);
    return false;
  }
  std::string after = TrimScriptText(rest.substr(close + 1));
  size_t equals = after.find('=');
  // With no '=', substr(npos) takes the whole rest as the type part, and no values are given.
  std::string typePart = TrimScriptText(after.substr(0, equals));
  // TYPE must be followed by whitespace, so 'TYPE5' is refused.
  if (typePart.compare(0, 4, "TYPE") != 0 || typePart.size() < 5 || !std::isspace(static_cast<unsigned char>(typePart[4]))) {
    *error = "usage: " + usage;
    return false;
  }
  long long code = 0;
  if (!ParseCount(TrimScriptText(typePart.substr(4)), kArrayElementCodes - 1, &code)) {
    *error = "not an element type code (0 to 9): " + TrimScriptText(typePart.substr(4));
    return false;
  }
  std::vector<std::string> values;
  if (equals != std::string::npos) {
    if (!SplitScriptList(after.substr(equals + 1), &values)) {
      *error = "unterminated string";
      return false;
    }
    // Fewer values than items are allowed; the remaining items keep their zero value.
    if (values.size() > static_cast<size_t>(count)) {
      *error = std::to_string(values.size()) + " values for " + std::to_string(count) + " items";
      return false;
    }
  }
  auto existing = state.arrays.find(name);
  // A name that holds 0, for example a zero word stored by a '*' result, may be dimensioned again;
  // a name holding a nonzero word may not.
  if (existing != state.arrays.end() && existing->second != 0) {
    *error = name + "() already holds an array";
    return false;
  }
  uint32_t array = CreateArray(static_cast<uint32_t>(code), static_cast<uint32_t>(count));
  if (!array) {
    *error = "no memory for " + name + "(" + std::to_string(count) + ")";
    return false;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    if (!SetArrayItem(array, static_cast<uint32_t>(i), values[i], error)) {
      // After a bad value the new block is released and the variable is left unchanged.
      ReleaseArray(array);
      return false;
    }
  }
  state.arrays[name] = array;
  return true;
}

bool Print(ScriptState& state, const std::string& rest, std::string* error) {
  std::string name = VariableName(rest);
  if (name.empty()) {
    *error = "usage: PRINT name()";
    return false;
  }
  auto it = state.arrays.find(name);
  if (it == state.arrays.end()) {
    *error = "no array variable " + name + "()";
    return false;
  }
  // A word of 0 means the variable exists without an array, so a placeholder is printed instead of
  // an error.
  if (it->second == 0) {
    *state.out << "(no array)\n";
    return true;
  }
  // A nonzero word that is not a known array block is refused rather than read.
  if (!IsArrayBlock(it->second)) {
    *error = name + "() holds " + std::to_string(it->second) + ", which is no array block";
    return false;
  }
  *state.out << FormatArrayItems(it->second) << "\n";
  return true;
}

// These are registered during static initialisation, before RunScript looks up any directive.
DirectiveRegistrar dimDirective("DIM", Dim);
DirectiveRegistrar printDirective("PRINT", Print);

}  // namespace
}  // namespace runtime
