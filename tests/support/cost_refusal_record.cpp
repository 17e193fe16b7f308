/*
 * Keeps the refusal text from the last NoteCostRefusal call in one function-local string; Last
 * reads it and Clear empties it.
 */
#include "cost_refusal_record.h"

#include <string>

#include <convert/input_cost_budget.h>

namespace {
std::string& Kept() {
  static std::string kept;
  return kept;
}
}  // namespace

void NoteCostRefusal(const InputCostBudget& budget) { Kept() = budget.Refusal(); }

namespace cost_refusal_record {
const char* Last() { return Kept().c_str(); }
void Clear() { Kept().clear(); }
}  // namespace cost_refusal_record
