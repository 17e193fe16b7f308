// MD3 part files made for the fuzzers: small parts to mutate, and the large
// shapes whose cost the reader bounds, which are replayed whole instead.
#pragma once

#include <filesystem>

// Writes OUT/md3_part/*.md3 (seeds) and OUT/md3_part_bounds/*.md3, each the
// three parts of a model (md3_part_input.h); false when a file cannot be
// written.
bool WriteMd3SeedParts(const std::filesystem::path& out);
// The model folder's lower, upper and head parts as one input at path.
bool WriteMd3ModelInput(const std::filesystem::path& folder, const std::filesystem::path& path);
