// A schema pattern the library's backtracking matcher could spend without
// end on: a repeat of a group that itself repeats or chooses makes it try
// every way of splitting the text between them, so its time grows
// exponentially with the text's length.
#pragma once

#include <optional>
#include <string>

#include <xercesc/util/XercesDefs.hpp>

// Why pattern is refused, or none when its matching stays bounded: no
// unbounded repeat of a group that repeats or chooses inside, no counted
// repeat of more than a few over such a group, a bounded length and group
// nesting, counts no larger than the length bound.
std::optional<std::string> PatternRefusal(const XMLCh* pattern);
