// What one input file may make a reader allocate, write to disk and loop
// over: kInputCostPerByte times the file's size, at least
// kInputCostFloorBytes. A record reached through shared references is
// charged each time it is used, so a file cannot multiply its own bytes by
// pointing many records at one. Beside that bound stand the ceilings of one
// conversion, which no file size lifts: the libraries live in a 32-bit
// game's address space. Readers charge before they do the work, and a file
// past its bound or a ceiling is refused with the reason kept for the caller.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint64_t kInputCostPerByte = 128;
inline constexpr uint64_t kInputCostFloorBytes = uint64_t{64} << 20;

// One conversion holds at most this much memory, the files it reads
// included, and writes at most this much to disk, each file written counting
// at least one disk block.
inline constexpr uint64_t kConversionMemoryCeiling = uint64_t{512} << 20;
inline constexpr uint64_t kConversionWriteCeiling = uint64_t{256} << 20;
inline constexpr uint64_t kDiskBlockBytes = 4096;

uint64_t InputCostBound(uint64_t inputBytes);

// What one conversion may still take under the ceilings. A conversion that
// reads several files gives their budgets one of these to share.
struct ConversionCeilings {
  uint64_t memoryLeft = kConversionMemoryCeiling;
  uint64_t writtenLeft = kConversionWriteCeiling;
};

class InputCostBudget {
 public:
  // The budget of a conversion's only file, with the ceilings to itself. The
  // file's bytes, held whole, are memory of the conversion from the start.
  explicit InputCostBudget(uint64_t inputBytes);
  // The budget of one of several files of a conversion; conversion outlives
  // it and is charged with everything it takes.
  InputCostBudget(uint64_t inputBytes, ConversionCeilings& conversion);

  // Takes count units of unitBytes each of memory (or of work) for what (a
  // short noun: "strip vertices"). False, with the budget and the ceilings as
  // they were and the refusal noted, when they do not fit; a refused budget
  // refuses every later charge too.
  bool Charge(uint64_t count, uint64_t unitBytes, const char* what);
  // Takes one file of fileBytes written to disk, rounded up to whole disk
  // blocks and at least one, from the bound and the write ceiling. Same
  // refusal rules as Charge.
  bool ChargeWrite(uint64_t fileBytes, const char* what);

  uint64_t Limit() const { return limit_; }
  uint64_t Left() const { return left_; }
  uint64_t InputBytes() const { return inputBytes_; }
  bool Refused() const { return refusedFor_ != nullptr; }
  // "refused: ..." naming what went past which bound or ceiling; empty when
  // nothing did.
  std::string Refusal() const;

 private:
  enum class Past { kBound, kMemoryCeiling, kWriteCeiling };
  ConversionCeilings& Ceilings() { return shared_ != nullptr ? *shared_ : own_; }
  bool Refuse(Past past, const char* what);
  bool Take(uint64_t count, uint64_t unitBytes, uint64_t ConversionCeilings::*ceiling, Past past, const char* what);

  uint64_t inputBytes_;
  uint64_t limit_;
  uint64_t left_;
  ConversionCeilings own_;
  ConversionCeilings* shared_ = nullptr;
  const char* refusedFor_ = nullptr;
  Past past_ = Past::kBound;
};

// Hands a refused budget's reason on, for a caller that learns only a
// boolean from Convert. The libraries leave it there (nothing is shown or
// logged); a test program links tests/support/cost_refusal_record.cpp to
// keep it.
void NoteCostRefusal(const InputCostBudget& budget);
