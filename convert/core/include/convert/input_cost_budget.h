// What one input file may make a reader allocate, write to disk and loop
// over: kInputCostPerByte times the file's size, at least
// kInputCostFloorBytes. A record reached through shared references is
// charged each time it is used, so a file cannot multiply its own bytes by
// pointing many records at one. Readers charge before they do the work, and
// a file past its bound is refused with the reason kept for the caller.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint64_t kInputCostPerByte = 128;
inline constexpr uint64_t kInputCostFloorBytes = uint64_t{64} << 20;

// What one conversion may hold in memory whatever its files' sizes: the
// libraries live in a 32-bit game's address space.
inline constexpr uint64_t kConversionMemoryCeiling = uint64_t{512} << 20;

uint64_t InputCostBound(uint64_t inputBytes);

class InputCostBudget {
 public:
  explicit InputCostBudget(uint64_t inputBytes);

  // Takes count units of unitBytes each for what (a short noun: "strip
  // vertices"). False, with the budget as it was and the refusal noted, when
  // they do not fit; a refused budget refuses every later charge too.
  bool Charge(uint64_t count, uint64_t unitBytes, const char* what);

  uint64_t Limit() const { return limit_; }
  uint64_t Left() const { return left_; }
  uint64_t InputBytes() const { return inputBytes_; }
  bool Refused() const { return refusedFor_ != nullptr; }
  // "..." naming what went past the bound and the bound; empty when none did.
  std::string Refusal() const;

 private:
  uint64_t inputBytes_;
  uint64_t limit_;
  uint64_t left_;
  const char* refusedFor_ = nullptr;
};

// The cost refusal of this library's last conversion, for a caller that
// learns only a boolean from Convert; empty when it was not refused for its
// cost. Convert clears it at its start.
void NoteCostRefusal(const InputCostBudget& budget);
void ClearCostRefusal();
const char* LastCostRefusal();
