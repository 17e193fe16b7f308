// How large a grammar (DTD or schema) and an element may be before the
// library sees them. The library builds and checks every content model with
// recursion as deep as the model holds particles (a sequence or choice is a
// chain as long as it has members), and stores an element's attributes and
// namespace declarations in lists it searches whole for each new one; these
// bounds keep that recursion inside a 1 MB stack and that work small.
#pragma once

#include <cstddef>
#include <cstdint>

// Particles of one content model, as the library writes it out (a particle
// that occurs n times counts n times, a group reference as the group).
inline constexpr uint64_t kMaxContentParticles = 1000;
// Element nesting of a schema file; each level is a few frames of the
// library's recursive schema walk.
inline constexpr uint32_t kMaxSchemaNesting = 64;
// Schema files one load may read (the first, its includes and imports).
inline constexpr uint32_t kMaxSchemaFiles = 64;
// Attributes of one element, namespace declarations and defaults included.
inline constexpr uint64_t kMaxAttributesPerElement = 1000;
// Enumeration values of one schema type: the library compares a value with
// each of them in turn.
inline constexpr uint64_t kMaxEnumerationValues = 1000;
// A schema pattern: its length, and how deep its groups nest.
inline constexpr size_t kMaxPatternLength = 1000;
inline constexpr uint32_t kMaxPatternNesting = 16;
