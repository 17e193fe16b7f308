/*
 * Splits a command line of the form name%letters%symbol, with an optional %parameter names, into a
 * CommandEntry, and checks its letters. A trailing "[" on the name marks a command that returns a
 * value, and its first letter is the result type. The other letters are arguments, where "0" is
 * skipped and "*" after "H" sets the result.
 */
#include <runtime/command_entry.h>

#include <cstring>

namespace runtime {

bool ParseCommandEntry(const std::string& text, CommandEntry* out, std::string* error) {
  CommandEntry e;
  e.text = text;
  size_t p1 = text.find('%');
  // The second '%' is searched for only when a first one exists; with fewer than two, the entry is
  // refused.
  size_t p2 = p1 == std::string::npos ? p1 : text.find('%', p1 + 1);
  if (p2 == std::string::npos) {
    *error = "fewer than three fields: \"" + text + "\"";
    return false;
  }
  size_t p3 = text.find('%', p2 + 1);
  e.name = text.substr(0, p1);
  // For example, "Abs[%LL%abs" gives the name Abs, result L and arguments L.
  if (!e.name.empty() && e.name.back() == '[') {
    e.returnsValue = true;
    e.name.pop_back();
  }
  e.letters = text.substr(p1 + 1, p2 - p1 - 1);
  e.symbol = text.substr(p2 + 1, p3 == std::string::npos ? std::string::npos : p3 - p2 - 1);
  e.hasParameterField = p3 != std::string::npos;
  // Everything after the third '%' is kept, including any further '%' signs.
  if (e.hasParameterField) e.parameterNames = text.substr(p3 + 1);
  if (e.name.empty() || e.symbol.empty()) {
    *error = "empty name or symbol: \"" + text + "\"";
    return false;
  }
  std::string letters = e.letters;
  if (e.returnsValue) {
    if (letters.empty() || !std::strchr("LFSDO", letters[0])) {
      *error = "no result letter: \"" + text + "\"";
      return false;
    }
    e.result = letters[0];
    letters.erase(0, 1);
  }
  for (size_t i = 0; i < letters.size(); ++i) {
    char c = letters[i];
    if (c == '0') continue;  // "no arguments"
    if (c == '*') {
      // Stands after an "H": the function returns that variable's new value.
      if (i == 0 || letters[i - 1] != 'H' || e.returnsValue) {
        *error = "\"*\" not after an array argument: \"" + text + "\"";
        return false;
      }
      e.result = '*';
      continue;
    }
    if (!std::strchr("LFSDH", c)) {
      *error = std::string("unknown type letter '") + c + "': \"" + text + "\"";
      return false;
    }
    e.arguments += c;
  }
  *out = e;
  return true;
}

}  // namespace runtime
