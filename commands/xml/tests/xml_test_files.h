// Small XML files that tests write into a folder of their own.
#pragma once

#include <string>

// Writes content to name in this test program's scratch folder; returns the path.
std::string WriteTestFile(const std::string& name, const std::string& content);

// The scratch folder, with a trailing "/".
std::string TestFolder();
