// The tokens of .x text: words (names and numbers), quoted strings, braces,
// semicolons and commas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class XTokenKind { kWord, kString, kOpen, kClose, kSemicolon, kComma, kEnd, kBad };

struct XToken {
  XTokenKind kind = XTokenKind::kEnd;
  std::string_view text;  // the word, or the string without its quotes
};

class XTextLexer {
 public:
  XTextLexer(const char* text, size_t length) : text_(text), length_(length) {}

  XToken Next();
  XToken Peek();
  size_t Remaining() const { return length_ - position_; }
  size_t Position() const { return position_; }
  void SkipTo(size_t position) { position_ = position <= length_ ? position : length_; }

 private:
  const char* text_;
  size_t length_;
  size_t position_ = 0;
};

bool ParseXInteger(std::string_view word, int64_t* value);
bool ParseXFloat(std::string_view word, float* value);
