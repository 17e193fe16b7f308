// The reason of the last cost refusal, for tests of a converter that learn
// only Convert's boolean. A test program that links cost_refusal_record.cpp
// keeps the reason NoteCostRefusal hands on (convert/input_cost_budget.h) in
// place of the libraries' definition, which drops it.
#pragma once

namespace cost_refusal_record {

// "refused: ..." of the last refusal noted since the last Clear, or "".
const char* Last();
void Clear();

}  // namespace cost_refusal_record
