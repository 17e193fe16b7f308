// Where LOAD XML's references may lead, checked the same way by the Linux
// tests and by the Windows program under Wine.
#pragma once

#include <string>

#include <outcome_checks.h>

// folder: an empty folder, a full path. The document lies in a subfolder
// whose name is not ASCII ("Caf" and the code page's e acute, 0xE9).
OutcomeChecks CheckReferenceOutcomes(const std::string& folder);
