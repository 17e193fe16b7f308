// The fuzzer's input as a file, for readers that take a path: one folder of
// this process's own below the temporary folder, rewritten every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The process's folder, created on first use; ends without a separator.
const std::string& FuzzInputFolder();
// Writes the bytes to name inside the folder (subfolders made as needed) and
// returns the file's path. Aborts when the file cannot be written: a run that
// never reaches the reader would fuzz nothing.
std::string WriteFuzzInput(const std::string& name, const uint8_t* data, size_t size);
