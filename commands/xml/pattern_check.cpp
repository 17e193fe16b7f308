#include "pattern_check.h"

#include <vector>

#include <xercesc/util/XMLString.hpp>

#include "grammar_bounds.h"

using namespace xercesc;

namespace {

// A counted repeat of a group that chooses inside may try each choice in
// each repeat: few repeats keep that small.
constexpr uint64_t kMaxCountedChoiceRepeats = 16;

struct Inside {
  bool unbounded = false;  // holds *, + or {n,}
  bool choices = false;    // holds |, ? or {n,m} with m > n
};

struct Quantifier {
  bool present = false;
  bool unbounded = false;
  uint64_t min = 1;
  uint64_t max = 1;
  size_t length = 0;
};

bool IsDigit(XMLCh c) { return c >= u'0' && c <= u'9'; }

// Reads {n}, {n,} or {n,m} at p; none when it is not one (then the brace is
// an ordinary character to the library, or an error it reports).
Quantifier ReadCount(const XMLCh* p) {
  Quantifier q;
  size_t i = 1;
  auto number = [&](uint64_t* value) {
    if (!IsDigit(p[i])) return false;
    *value = 0;
    while (IsDigit(p[i])) {
      if (*value <= kMaxPatternLength) *value = *value * 10 + static_cast<uint64_t>(p[i] - u'0');
      ++i;
    }
    return true;
  };
  if (!number(&q.min)) return q;
  q.max = q.min;
  if (p[i] == u',') {
    ++i;
    if (!number(&q.max)) q.unbounded = true;
  }
  if (p[i] != u'}') return q;
  q.present = true;
  q.length = i + 1;
  return q;
}

Quantifier ReadQuantifier(const XMLCh* p) {
  Quantifier q;
  switch (*p) {
    case u'*': q = {true, true, 0, 0, 1}; break;
    case u'+': q = {true, true, 1, 0, 1}; break;
    case u'?': q = {true, false, 0, 1, 1}; break;
    case u'{': q = ReadCount(p); break;
    default: break;
  }
  return q;
}

// Past a character class that starts at p (on its "["), nested subtractions
// and escapes included; at the end of the text when it is not closed.
size_t SkipClass(const XMLCh* p, size_t length) {
  size_t i = 1;
  uint32_t open = 1;
  while (i < length && open > 0) {
    if (p[i] == u'\\') {
      i += 2;
      continue;
    }
    if (p[i] == u'[') ++open;
    if (p[i] == u']') --open;
    ++i;
  }
  return i < length ? i : length;
}

// Past an escape at p (on its backslash): \p{..} and \P{..} run to the brace.
size_t SkipEscape(const XMLCh* p, size_t length) {
  if (length >= 2 && (p[1] == u'p' || p[1] == u'P') && length >= 3 && p[2] == u'{') {
    size_t i = 3;
    while (i < length && p[i] != u'}') ++i;
    return i < length ? i + 1 : length;
  }
  return length >= 2 ? 2 : length;
}

}  // namespace

std::optional<std::string> PatternRefusal(const XMLCh* pattern) {
  if (!pattern) return std::nullopt;
  const size_t length = XMLString::stringLen(pattern);
  if (length > kMaxPatternLength)
    return "A schema pattern is longer than " + std::to_string(kMaxPatternLength) + " characters";
  const std::string backtracks = "A schema pattern repeats a group that repeats or chooses inside: its matching could take without end";

  std::vector<Inside> groups(1);
  Inside atom;  // what the last atom holds; a plain character holds nothing
  bool haveAtom = false;
  size_t i = 0;
  while (i < length) {
    const XMLCh c = pattern[i];
    if (c == u'(') {
      if (groups.size() > kMaxPatternNesting)
        return "A schema pattern nests groups deeper than " + std::to_string(kMaxPatternNesting) + " levels";
      groups.emplace_back();
      haveAtom = false;
      ++i;
      continue;
    }
    if (c == u')' && groups.size() > 1) {
      atom = groups.back();
      groups.pop_back();
      haveAtom = true;
      ++i;
    } else if (c == u'|') {
      groups.back().choices = true;
      haveAtom = false;
      ++i;
      continue;
    } else if (c == u'[') {
      atom = Inside{};
      haveAtom = true;
      i += SkipClass(pattern + i, length - i);
    } else if (c == u'\\') {
      atom = Inside{};
      haveAtom = true;
      i += SkipEscape(pattern + i, length - i);
    } else if (!ReadQuantifier(pattern + i).present) {
      atom = Inside{};
      haveAtom = true;
      ++i;
    }

    // A quantifier applies to the atom just read.
    Quantifier q = ReadQuantifier(pattern + i);
    if (!q.present || !haveAtom) {
      if (haveAtom) {
        groups.back().unbounded |= atom.unbounded;
        groups.back().choices |= atom.choices;
        haveAtom = false;
      } else if (q.present) {
        i += q.length;  // the library reports a quantifier with nothing before it
      }
      continue;
    }
    i += q.length;
    if (q.min > kMaxPatternLength || q.max > kMaxPatternLength)
      return "A schema pattern counts a repeat past " + std::to_string(kMaxPatternLength);
    const bool repeats = q.unbounded || q.max > 1;
    if (repeats && atom.unbounded) return backtracks;
    if (repeats && atom.choices && (q.unbounded || q.max > kMaxCountedChoiceRepeats)) return backtracks;
    Inside& outer = groups.back();
    outer.unbounded |= atom.unbounded || q.unbounded;
    outer.choices |= atom.choices || (!q.unbounded && q.max > q.min);
    haveAtom = false;
  }
  return std::nullopt;
}
