// Files a hostile program would hand the cached store: keys made to share one
// value of the unseeded byte hash h = (byte ^ h) * 47 (from 5381, bytes
// widened with their sign) that a store keyed by it would put in one bucket,
// and ordinary keys of the same count and length to compare them with.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hostile_store {

inline uint32_t ByteHash47(std::string_view bytes, uint32_t h = 5381) {
  for (char c : bytes) h = (static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))) ^ h) * 47u;
  return h;
}

// Bytes a key may hold anywhere and that the store keeps as they are: no
// capital letters (folded), no "=", "[", blank, line end or separator.
inline constexpr std::string_view kKeyBytes = "abcdefghijklmnopqrstuvwxyz0123456789_-.,:;!?#$%&()*+/<>@^{|}~'\"`";

// 2^blocks keys of 4 * blocks bytes whose composite keys in section share one
// hash. From one state, two 4-byte blocks that lead to one state are found
// by the birthday bound (some 10^5 tries); a key is a choice of one block of
// each pair, so every choice ends in the same state.
inline std::vector<std::string> CollidingKeys(std::string_view section, int blocks) {
  std::string prefix(section);
  prefix.push_back('\x01');
  uint32_t state = ByteHash47(prefix);
  std::mt19937 random(5381);
  std::vector<std::pair<std::string, std::string>> pairs;
  while (static_cast<int>(pairs.size()) < blocks) {
    std::unordered_map<uint32_t, std::string> seen;
    for (;;) {
      std::string block;
      for (int i = 0; i < 4; ++i) block.push_back(kKeyBytes[random() % kKeyBytes.size()]);
      uint32_t next = ByteHash47(block, state);
      auto [at, inserted] = seen.emplace(next, block);
      if (!inserted && at->second != block) {
        pairs.emplace_back(at->second, block);
        state = next;
        break;
      }
    }
  }
  std::vector<std::string> keys;
  for (uint64_t bits = 0; bits < (uint64_t{1} << blocks); ++bits) {
    std::string key;
    for (int i = 0; i < blocks; ++i) key += (bits >> i & 1) ? pairs[i].second : pairs[i].first;
    keys.push_back(std::move(key));
  }
  return keys;
}

inline std::vector<std::string> OrdinaryKeys(size_t count, size_t length) {
  std::mt19937 random(47);
  std::vector<std::string> keys(count);
  for (std::string& key : keys)
    for (size_t i = 0; i < length; ++i) key.push_back(kKeyBytes[random() % kKeyBytes.size()]);
  return keys;
}

// The file text: a header when section is not empty, then key=1 per key.
inline std::string IniText(std::string_view section, const std::vector<std::string>& keys) {
  std::string text;
  if (!section.empty()) text.append("[").append(section).append("]\n");
  for (const std::string& key : keys) text.append(key).append("=1\n");
  return text;
}

}  // namespace hostile_store
