// Where LOAD XML's references may lead, checked the same way by the Linux
// tests and by the Windows program under Wine.
#pragma once

#include <string>

#include <outcome_checks.h>

// folder: an empty folder, a full path. The document lies in a subfolder
// whose name is not ASCII ("Caf" and the code page's e acute, 0xE9).
OutcomeChecks CheckReferenceOutcomes(const std::string& folder);

// What only Windows can show (tests/wine/xml_windows_outcomes.cpp): a
// document's size in folders whose names the C runtime reads in another code
// page, the document's folder named in other letter case, a link that leads
// out of the folder.
OutcomeChecks CheckXmlWindowsOutcomes(const std::string& folder);
