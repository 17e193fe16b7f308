#include "x_text_lexer.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsPunctuation(char c) { return c == '{' || c == '}' || c == ';' || c == ',' || c == '"'; }
}  // namespace

XToken XTextLexer::Next() {
  while (position_ < length_ && IsSpace(text_[position_])) ++position_;
  if (position_ >= length_) return XToken{XTokenKind::kEnd, {}};
  char c = text_[position_];
  switch (c) {
    case '{': ++position_; return XToken{XTokenKind::kOpen, {}};
    case '}': ++position_; return XToken{XTokenKind::kClose, {}};
    case ';': ++position_; return XToken{XTokenKind::kSemicolon, {}};
    case ',': ++position_; return XToken{XTokenKind::kComma, {}};
    case '"': {
      size_t start = ++position_;
      while (position_ < length_ && text_[position_] != '"' && text_[position_] != '\n') ++position_;
      if (position_ >= length_ || text_[position_] != '"') return XToken{XTokenKind::kBad, {}};
      std::string_view inside(text_ + start, position_ - start);
      ++position_;
      return XToken{XTokenKind::kString, inside};
    }
    default: {
      size_t start = position_;
      while (position_ < length_ && !IsSpace(text_[position_]) && !IsPunctuation(text_[position_])) ++position_;
      return XToken{XTokenKind::kWord, std::string_view(text_ + start, position_ - start)};
    }
  }
}

XToken XTextLexer::Peek() {
  size_t saved = position_;
  XToken token = Next();
  position_ = saved;
  return token;
}

bool ParseXInteger(std::string_view word, int64_t* value) {
  if (word.empty() || word.size() > 20) return false;
  std::string text(word);
  char* end = nullptr;
  errno = 0;
  long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  *value = parsed;
  return true;
}

bool ParseXFloat(std::string_view word, float* value) {
  if (word.empty() || word.size() > 64) return false;
  std::string text(word);
  char* end = nullptr;
  float parsed = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  *value = parsed;
  return true;
}
