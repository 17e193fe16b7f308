// The libraries' NoteCostRefusal: the runtime learns only Convert's boolean,
// so the reason goes nowhere. Its own file, so that a test program's
// definition (tests/support/cost_refusal_record.cpp) takes its place.
#include <convert/input_cost_budget.h>

void NoteCostRefusal(const InputCostBudget&) {}
