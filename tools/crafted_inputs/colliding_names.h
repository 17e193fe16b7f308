// Entity names that all share one value of the standard library's string hash
// (libstdc++'s _Hash_bytes, the seeded form of the byte hash it uses, with
// its fixed seed): what a script would send to flood a hash map keyed by
// names. The hash folds each word of the name as
// hash = (hash ^ f(word)) * m (8-byte words) or hash = hash * m ^ f(word)
// (4-byte words), with f invertible; flipping the top bit of f(word) in two
// consecutive words cancels out, whatever the seed and the words before. So
// each pair of word pairs gives a choice of two, and n pairs give 2^n names
// of one length and one hash. No name holds a NUL byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace colliding_names {

template <class Word>
struct Murmur;

template <>
struct Murmur<uint64_t> {
  static constexpr uint64_t kMul = (uint64_t{0xc6a4a793u} << 32) + 0x5bd1e995u;
  static uint64_t F(uint64_t k) {
    uint64_t v = k * kMul;
    return (v ^ (v >> 47)) * kMul;
  }
};

template <>
struct Murmur<uint32_t> {
  static constexpr uint32_t kMul = 0x5bd1e995u;
  static uint32_t F(uint32_t k) {
    uint32_t v = k * kMul;
    return (v ^ (v >> 24)) * kMul;
  }
};

// The inverse of an odd number modulo 2^bits (Newton's iteration).
template <class Word>
Word OddInverse(Word a) {
  Word x = a;
  for (int i = 0; i < 6; ++i) x *= static_cast<Word>(2 - a * x);
  return x;
}

template <class Word>
Word InverseF(Word y) {
  constexpr int kShift = sizeof(Word) == 8 ? 47 : 24;  // at least half the width: x ^ (x >> s) is its own inverse
  const Word inverse = OddInverse<Word>(Murmur<Word>::kMul);
  Word v = y * inverse;
  v ^= v >> kShift;
  return v * inverse;
}

template <class Word>
bool HasZeroByte(Word w) {
  for (size_t i = 0; i < sizeof(Word); ++i)
    if (((w >> (8 * i)) & 0xFF) == 0) return true;
  return false;
}

template <class Word>
void AppendWord(std::string& to, Word w) {
  for (size_t i = 0; i < sizeof(Word); ++i) to.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
}

// 2^pairs names of pairs * 2 words each, all with one std::hash value on
// this platform's word size (the test checks that they do).
inline std::vector<std::string> CollidingNames(int pairs) {
  using Word = std::conditional_t<sizeof(size_t) == 8, uint64_t, uint32_t>;
  const Word top = Word{1} << (8 * sizeof(Word) - 1);
  std::mt19937_64 random(20261216);
  struct Choice {
    std::string first, second;
  };
  std::vector<Choice> choices;
  while (static_cast<int>(choices.size()) < pairs) {
    Word a = static_cast<Word>(random()), b = static_cast<Word>(random());
    Word a2 = InverseF<Word>(Murmur<Word>::F(a) ^ top), b2 = InverseF<Word>(Murmur<Word>::F(b) ^ top);
    if (HasZeroByte(a) || HasZeroByte(b) || HasZeroByte(a2) || HasZeroByte(b2)) continue;
    Choice c;
    AppendWord(c.first, a);
    AppendWord(c.first, b);
    AppendWord(c.second, a2);
    AppendWord(c.second, b2);
    choices.push_back(c);
  }
  std::vector<std::string> names;
  for (uint64_t bits = 0; bits < (uint64_t{1} << pairs); ++bits) {
    std::string name;
    for (int i = 0; i < pairs; ++i) name += (bits >> i & 1) ? choices[i].second : choices[i].first;
    names.push_back(std::move(name));
  }
  return names;
}

// Names of the same count and length without a shared hash.
inline std::vector<std::string> OrdinaryNames(size_t count, size_t length) {
  std::mt19937 random(7);
  std::vector<std::string> names(count);
  for (std::string& name : names)
    for (size_t i = 0; i < length; ++i) name.push_back(static_cast<char>('a' + random() % 26));
  return names;
}

}  // namespace colliding_names
