/*
 * Holds the lexer's out-of-line token readers and the functions that turn words into numbers. Next
 * dispatches quoted strings and words here, and Peek reruns Next and then rewinds. ParseXInteger
 * and ParseXFloat first try the shared plain-number scanner and accept its result only when it
 * consumes the whole word. Otherwise they fall back to standard parsers.
 */
#include "x_text_lexer.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

XToken XTextLexer::QuotedString() {
  // Skips the opening quote. A string ends at the next quote on the same line, so reaching a
  // newline or the end of the text first gives kBad, with the position left there.
  size_t start = ++position_;
  while (position_ < length_ && text_[position_] != '"' && text_[position_] != '\n') ++position_;
  if (position_ >= length_ || text_[position_] != '"') return XToken{XTokenKind::kBad, {}};
  std::string_view inside(text_ + start, position_ - start);
  // Steps past the closing quote so the next token starts after it.
  ++position_;
  return XToken{XTokenKind::kString, inside};
}

XToken XTextLexer::Word() {
  size_t start = position_;
  while (position_ < length_ && xtext::ClassOf(text_[position_]) == xtext::kOther) ++position_;
  return XToken{XTokenKind::kWord, std::string_view(text_ + start, position_ - start)};
}

XToken XTextLexer::Peek() {
  // Restores the position after reading, so Peek consumes nothing; the token's text still points
  // into the text bytes.
  size_t saved = position_;
  XToken token = Next();
  position_ = saved;
  return token;
}

// strtoll's decimal form without its locale: an optional sign, digits, and
// nothing after them.
bool ParseXInteger(std::string_view word, int64_t* value) {
  // Twenty characters is the length of the longest int64, "-9223372036854775808", so longer words
  // are refused before any parsing.
  if (word.empty() || word.size() > 20) return false;
  const char* wordEnd = word.data() + word.size();
  int64_t plain;
  if (xtext::ScanPlainInteger(word.data(), wordEnd, &plain) == wordEnd) {
    *value = plain;
    return true;
  }
  const char* first = word.data();
  const char* last = first + word.size();
  // from_chars accepts no '+', so one is stripped here; a bare "+" and "+-5" are refused rather
  // than read as empty or negative.
  if (*first == '+') {
    ++first;
    if (first == last || *first == '-') return false;
  }
  long long parsed = 0;
  auto [end, failed] = std::from_chars(first, last, parsed);
  // Out-of-range values fail here with result_out_of_range, and so do trailing characters.
  if (failed != std::errc{} || end != last) return false;
  *value = parsed;
  return true;
}

namespace {
// Plain decimal numbers, the form the 3DS converter writes; from_chars rounds
// them exactly as strtof does. Anything else (hex, inf, nan, a "+" sign, out
// of range) is left to strtof itself.
bool IsPlainDecimal(std::string_view word) {
  for (char c : word) {
    if ((c < '0' || c > '9') && c != '.' && c != '-' && c != 'e' && c != 'E') return false;
  }
  return true;
}
}  // namespace

bool ParseXFloat(std::string_view word, float* value) {
  // The 64-character limit lets the copy below fit text[65] together with its terminator.
  if (word.empty() || word.size() > 64) return false;
  const char* wordEnd = word.data() + word.size();
  float plain;
  if (xtext::ScanPlainFloat(word.data(), wordEnd, &plain) == wordEnd) {
    *value = plain;
    return true;
  }
  if (IsPlainDecimal(word)) {
    float parsed = 0;
    auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    if (failed == std::errc{} && end == word.data() + word.size()) {
      *value = parsed;
      return true;
    }
  }
  // A string_view carries no terminator, so the word is copied into a terminated buffer for
  // strtof.
  char text[65];
  std::memcpy(text, word.data(), word.size());
  text[word.size()] = '\0';
  char* end = nullptr;
  float parsed = std::strtof(text, &end);
  // The whole word must be consumed, so a partial number such as "1.5x" fails.
  if (end != text + word.size()) return false;
  *value = parsed;
  return true;
}
