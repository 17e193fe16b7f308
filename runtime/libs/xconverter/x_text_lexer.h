// The tokens of .x text: words (names and numbers), quoted strings, braces,
// semicolons and commas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "x_plain_numbers.h"

enum class XTokenKind { kWord, kString, kOpen, kClose, kSemicolon, kComma, kEnd, kBad };

struct XToken {
  XTokenKind kind = XTokenKind::kEnd;
  std::string_view text;  // the word, or the string without its quotes
};

class XTextLexer {
 public:
  XTextLexer(const char* text, size_t length) : text_(text), length_(length) {}

  // Inline: the parser takes one token per number and separator, and the
  // lists of a large mesh hold millions of them.
  XToken Next() {
    SkipSpaces();
    if (position_ >= length_) return XToken{XTokenKind::kEnd, {}};
    switch (text_[position_]) {
      case '{': ++position_; return XToken{XTokenKind::kOpen, {}};
      case '}': ++position_; return XToken{XTokenKind::kClose, {}};
      case ';': ++position_; return XToken{XTokenKind::kSemicolon, {}};
      case ',': ++position_; return XToken{XTokenKind::kComma, {}};
      case '"': return QuotedString();
      default: return Word();
    }
  }
  XToken Peek();
  // Takes the next token when it is this punctuation character.
  bool NextIs(char punctuation) {
    SkipSpaces();
    if (position_ >= length_ || text_[position_] != punctuation) return false;
    ++position_;
    return true;
  }
  // The next token when it is a word in the plain number form, read as the
  // number; otherwise false with nothing taken.
  bool NextPlainFloat(float* value) { return NextPlain(xtext::ScanPlainFloat, value); }
  bool NextPlainInteger(int64_t* value) { return NextPlain(xtext::ScanPlainInteger, value); }
  size_t Remaining() const { return length_ - position_; }
  size_t Position() const { return position_; }
  void SkipTo(size_t position) { position_ = position <= length_ ? position : length_; }

 private:
  void SkipSpaces() {
    while (position_ < length_ && xtext::ClassOf(text_[position_]) == xtext::kSpace) ++position_;
  }
  template <typename Scan, typename Value>
  bool NextPlain(Scan scan, Value* value) {
    SkipSpaces();
    const char* end = scan(text_ + position_, text_ + length_, value);
    if (end == nullptr) return false;
    position_ = static_cast<size_t>(end - text_);
    return true;
  }
  XToken QuotedString();
  XToken Word();

  const char* text_;
  size_t length_;
  size_t position_ = 0;
};

bool ParseXInteger(std::string_view word, int64_t* value);
bool ParseXFloat(std::string_view word, float* value);
