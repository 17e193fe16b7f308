#include <convert/input_cost_budget.h>

#include <cstdio>

namespace {

// A plain buffer: a library global with a destructor costs every unload.
char g_lastRefusal[256] = {};

}  // namespace

uint64_t InputCostBound(uint64_t inputBytes) {
  const uint64_t scaled = inputBytes > UINT64_MAX / kInputCostPerByte ? UINT64_MAX : inputBytes * kInputCostPerByte;
  return scaled < kInputCostFloorBytes ? kInputCostFloorBytes : scaled;
}

InputCostBudget::InputCostBudget(uint64_t inputBytes)
    : inputBytes_(inputBytes), limit_(InputCostBound(inputBytes)), left_(limit_) {}

bool InputCostBudget::Charge(uint64_t count, uint64_t unitBytes, const char* what) {
  if (refusedFor_ != nullptr) return false;
  // Divided, not multiplied: the product of two counts of a file can wrap.
  if (unitBytes != 0 && count > left_ / unitBytes) {
    refusedFor_ = what != nullptr ? what : "its records";
    return false;
  }
  left_ -= count * unitBytes;
  return true;
}

std::string InputCostBudget::Refusal() const {
  if (refusedFor_ == nullptr) return {};
  return "refused: " + std::string(refusedFor_) + " would need more than " + std::to_string(limit_) +
         " bytes, the bound of a file of " + std::to_string(inputBytes_) + " bytes (" +
         std::to_string(kInputCostPerByte) + " times its size, at least " +
         std::to_string(kInputCostFloorBytes >> 20) + " MiB)";
}

void NoteCostRefusal(const InputCostBudget& budget) {
  std::snprintf(g_lastRefusal, sizeof g_lastRefusal, "%s", budget.Refusal().c_str());
}

void ClearCostRefusal() { g_lastRefusal[0] = '\0'; }

const char* LastCostRefusal() { return g_lastRefusal; }
