/*
 * Limits what converting one input file may cost. Each file gets a bound of kInputCostPerByte
 * times its size, never below kInputCostFloorBytes, and there are also per-conversion memory and
 * write ceilings held in ConversionCeilings. Those ceilings are either the ones passed to the
 * constructor or what Ceilings() returns. Charge counts memory against both the bound and the
 * memory ceiling, ChargeWrite counts whole disk blocks against the bound and the write ceiling,
 * and Take touches only a ceiling. The first refusal is recorded with its cause, every later
 * charge fails, and Refusal() turns that first cause into text.
 */
#include <convert/input_cost_budget.h>

uint64_t InputCostBound(uint64_t inputBytes) {
  // Saturates at UINT64_MAX instead of wrapping; a 0-byte file, or any product below the floor,
  // gets kInputCostFloorBytes.
  const uint64_t scaled = inputBytes > UINT64_MAX / kInputCostPerByte ? UINT64_MAX : inputBytes * kInputCostPerByte;
  return scaled < kInputCostFloorBytes ? kInputCostFloorBytes : scaled;
}

InputCostBudget::InputCostBudget(uint64_t inputBytes)
    : inputBytes_(inputBytes), limit_(InputCostBound(inputBytes)), left_(limit_) {
  // The file's own bytes go against the memory ceiling at construction, so a file larger than what
  // is left is refused before any record is read; left_ is not reduced by them.
  Take(1, inputBytes, &ConversionCeilings::memoryLeft, Past::kMemoryCeiling, "the file held");
}

InputCostBudget::InputCostBudget(uint64_t inputBytes, ConversionCeilings& conversion)
    : inputBytes_(inputBytes), limit_(InputCostBound(inputBytes)), left_(limit_), shared_(&conversion) {
  Take(1, inputBytes, &ConversionCeilings::memoryLeft, Past::kMemoryCeiling, "the file held");
}

// The first cause stays: Take, Charge and ChargeWrite all check refusedFor_ first, so later calls
// fail without overwriting it. Returns false so callers can return its result.
bool InputCostBudget::Refuse(Past past, const char* what) {
  refusedFor_ = what != nullptr ? what : "its records";
  past_ = past;
  return false;
}

// The file's own bytes count against the ceiling only; charges go against
// the bound as well.
bool InputCostBudget::Take(uint64_t count, uint64_t unitBytes, uint64_t ConversionCeilings::*ceiling, Past past,
                           const char* what) {
  if (refusedFor_ != nullptr) return false;
  // A zero count or unit size costs nothing and touches no ceiling, which also keeps the division
  // below from dividing by 0.
  if (unitBytes == 0 || count == 0) return true;
  uint64_t& ceilingLeft = Ceilings().*ceiling;
  // Divided, not multiplied: the product of two counts of a file can wrap.
  if (count > ceilingLeft / unitBytes) return Refuse(past, what);
  ceilingLeft -= count * unitBytes;
  return true;
}

bool InputCostBudget::Charge(uint64_t count, uint64_t unitBytes, const char* what) {
  if (refusedFor_ != nullptr) return false;
  // The bound is checked before the ceiling is touched, so a refusal by the bound leaves the
  // ceiling as it was. For example, with left_ at 1000, ten 64-byte units pass (10 <= 15) and
  // leave 360.
  if (unitBytes != 0 && count > left_ / unitBytes) return Refuse(Past::kBound, what);
  if (!Take(count, unitBytes, &ConversionCeilings::memoryLeft, Past::kMemoryCeiling, what)) return false;
  left_ -= count * unitBytes;
  return true;
}

bool InputCostBudget::ChargeWrite(uint64_t fileBytes, const char* what) {
  if (refusedFor_ != nullptr) return false;
  // An empty file takes a block too; rounding up cannot wrap past 2^64 - 1.
  const uint64_t blocks = fileBytes == 0 ? 1 : fileBytes / kDiskBlockBytes + (fileBytes % kDiskBlockBytes != 0);
  // Whole blocks: a file one byte past a whole block counts two blocks against both the bound and
  // the write ceiling.
  if (blocks > left_ / kDiskBlockBytes) return Refuse(Past::kBound, what);
  if (!Take(blocks, kDiskBlockBytes, &ConversionCeilings::writtenLeft, Past::kWriteCeiling, what)) return false;
  left_ -= blocks * kDiskBlockBytes;
  return true;
}

// Empty until a refusal. Afterwards it names what was refused and the limit passed, with ceilings
// shifted into MiB and the per-file bound given in bytes.
std::string InputCostBudget::Refusal() const {
  if (refusedFor_ == nullptr) return {};
  const std::string what = "refused: " + std::string(refusedFor_);
  switch (past_) {
    case Past::kMemoryCeiling:
      return what + " would take one conversion past " + std::to_string(kConversionMemoryCeiling >> 20) +
             " MiB of memory, the ceiling whatever the file's size";
    case Past::kWriteCeiling:
      return what + " would make one conversion write more than " + std::to_string(kConversionWriteCeiling >> 20) +
             " MiB (every file at least one " + std::to_string(kDiskBlockBytes) +
             "-byte block), the ceiling whatever the file's size";
    case Past::kBound:
      break;
  }
  return what + " would need more than " + std::to_string(limit_) + " bytes, the bound of a file of " +
         std::to_string(inputBytes_) + " bytes (" + std::to_string(kInputCostPerByte) + " times its size, at least " +
         std::to_string(kInputCostFloorBytes >> 20) + " MiB)";
}
