// What the cached store's save leaves on disk after each documented failure
// of the calls it makes, and what the cached and INI stores read and write:
// one table for the Linux tests and the Windows program under Wine.
#pragma once

#include <string>

#include <outcome_checks.h>

// folder: an empty folder, a full path. Each function uses a subfolder of its own.
OutcomeChecks CheckSaveOutcomes(const std::string& folder);
OutcomeChecks CheckCachedStoreOutcomes(const std::string& folder);
OutcomeChecks CheckIniStoreOutcomes(const std::string& folder);
