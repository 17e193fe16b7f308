#include "rc_string_table.h"

#include <cctype>
#include <cstdlib>

namespace {

// Holds a reference to the script, so the script must outlive the lexer; line counts newlines
// passed and is used in error messages.
struct Lexer {
  const std::string& s;
  size_t pos = 0;
  int line = 1;

  void SkipBlanksAndComments() {
    for (;;) {
      while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) {
        if (s[pos] == '\n') ++line;
        ++pos;
      }
      if (s.compare(pos, 2, "//") == 0) {
        while (pos < s.size() && s[pos] != '\n') ++pos;
        continue;
      }
      if (s.compare(pos, 2, "/*") == 0) {
        size_t end = s.find("*/", pos + 2);
        for (size_t i = pos; i < (end == std::string::npos ? s.size() : end); ++i)
          if (s[i] == '\n') ++line;
        pos = end == std::string::npos ? s.size() : end + 2;
        continue;
      }
      if (pos < s.size() && s[pos] == '#') {  // preprocessor lines carry no strings
        while (pos < s.size() && s[pos] != '\n') ++pos;
        continue;
      }
      return;
    }
  }

  // A word, a number, a quoted string (returned with its quotes) or one punctuation byte.
  bool Next(std::string* token) {
    SkipBlanksAndComments();
    if (pos >= s.size()) return false;
    char c = s[pos];
    if (c == '"') {
      std::string text = "\"";
      ++pos;
      for (;;) {
        // A string with no closing quote on its line makes Next return false, which callers report
        // as a missing END or missing text.
        if (pos >= s.size() || s[pos] == '\n') return false;
        if (s[pos] == '"') {
          if (pos + 1 < s.size() && s[pos + 1] == '"') {  // "" is one quote
            text += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        if (s[pos] == '\\' && pos + 1 < s.size()) {
          char e = s[pos + 1];
          pos += 2;
          switch (e) {
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case '\\': text += '\\'; break;
            case '"': text += '"'; break;
            // Other escapes keep their backslash, so \x41 stays four bytes.
            default: text += '\\'; text += e; break;
          }
          continue;
        }
        text += s[pos++];
      }
      *token = text;
      return true;
    }
    // Words and numbers share this path, so 0x1F arrives as one token for ParseNumber.
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = pos;
      while (pos < s.size() && (std::isalnum(static_cast<unsigned char>(s[pos])) || s[pos] == '_')) ++pos;
      *token = s.substr(start, pos - start);
      return true;
    }
    *token = std::string(1, c);
    ++pos;
    return true;
  }
};

bool ParseNumber(const std::string& token, uint32_t* value) {
  if (token.empty() || !std::isdigit(static_cast<unsigned char>(token[0]))) return false;
  char* end = nullptr;
  // Base 0 takes decimal, 0x hex and leading-zero octal, so "010" is 8; the first-digit check
  // above means no sign reaches strtoul.
  unsigned long v = std::strtoul(token.c_str(), &end, 0);
  if (*end != '\0' || v > 0xFFFFFFFFul) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

bool ParseRcStringTables(const std::string& script, std::vector<RcString>* out, std::string* error) {
  Lexer lex{script};
  std::string tok;
  uint32_t language = 0x409;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(lex.line) + ": " + what;
    return false;
  };
  auto read_language = [&]() {
    std::string a, comma, b;
    uint32_t primary = 0, sub = 0;
    if (!lex.Next(&a) || !ParseNumber(a, &primary) || !lex.Next(&comma) || comma != "," ||
        !lex.Next(&b) || !ParseNumber(b, &sub))
      return fail("LANGUAGE takes two numbers: primary, sub-language");
    // Primary 9 with sub-language 1 gives 0x409, the default.
    language = primary | (sub << 10);
    return true;
  };
  while (lex.Next(&tok)) {
    if (tok == "LANGUAGE") {
      // The language is never reset, so a LANGUAGE inside one table header also applies to every
      // later table.
      if (!read_language()) return false;
      continue;
    }
    if (tok != "STRINGTABLE") return fail("expected STRINGTABLE or LANGUAGE, found '" + tok + "'");
    for (;;) {
      if (!lex.Next(&tok)) return fail("STRINGTABLE without BEGIN");
      if (tok == "LANGUAGE") {
        if (!read_language()) return false;
      } else if (tok == "BEGIN" || tok == "{") {
        break;
      } else if (tok != "DISCARDABLE" && tok != "MOVEABLE" && tok != "PURE") {
        return fail("unexpected '" + tok + "' before BEGIN");
      }
    }
    for (;;) {
      if (!lex.Next(&tok)) return fail("STRINGTABLE without END");
      if (tok == "END" || tok == "}") break;
      RcString entry;
      entry.language = language;
      if (!ParseNumber(tok, &entry.id)) return fail("expected a string id, found '" + tok + "'");
      if (!lex.Next(&tok)) return fail("string id without text");
      if (tok == ",") {
        if (!lex.Next(&tok)) return fail("string id without text");
      }
      if (tok.empty() || tok[0] != '"') return fail("expected a quoted string");
      // The token carries its opening quote but not its closing one, so dropping the first byte
      // leaves the text; "" yields an empty entry.
      entry.text = tok.substr(1);
      // Checks every record already in out, including those there before this call.
      for (const RcString& seen : *out)
        if (seen.id == entry.id && seen.language == entry.language)
          return fail("string id " + std::to_string(entry.id) + " given twice");
      out->push_back(entry);
    }
  }
  return true;
}

// Returns the text between the second and third '%', or up to the end when there is no third:
// "a%b%SYM%c" gives "SYM", "a%b%SYM" gives "SYM", "a%b" gives "".
std::string EntrySymbol(const std::string& entry) {
  size_t first = entry.find('%');
  if (first == std::string::npos) return "";
  size_t second = entry.find('%', first + 1);
  if (second == std::string::npos) return "";
  size_t third = entry.find('%', second + 1);
  return entry.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
}
