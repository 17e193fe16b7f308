// Reading one MD3 part file into an Md3Part. The file's blocks are taken in
// the standard order (header, frame records, tags, surfaces one after the
// other) and the header's own offsets are not used.
#pragma once

#include <cstdint>

#include <convert/bounded_bytes.h>
#include <convert/input_cost_budget.h>

#include "md3_format.h"

// Running out of memory throws std::bad_alloc and ends the conversion; what
// was read so far stays reachable from the part, for EmptyMd3Part.
enum class Md3ReadResult {
  kRead,
  // Not a part this reader takes: a file that cannot be opened, is no
  // regular file or is larger than a conversion may hold leaves the part as
  // it was; a wrong ident or version leaves it empty. The model goes on
  // without it.
  kNotRead,
  // An MD3 part whose counts or offsets point outside its bytes or beyond the
  // tables they index, or that costs more than its bound or the conversion's
  // ceilings allow: the part is left empty and the model is refused.
  kRefused,
};

struct Md3ReadState {
  BoundedBytes bytes;
  uint64_t position = 0;
  InputCostBudget budget{0};
};

// The part's budget shares the ceilings of the conversion that reads it.
Md3ReadResult ReadMd3Part(const char* path, Md3Part& part, ConversionCeilings& conversion);

// The same over bytes already held (the file reader's second half); without
// ceilings, the part is a conversion of its own.
Md3ReadResult ReadMd3Bytes(const unsigned char* data, size_t size, Md3Part& part, ConversionCeilings& conversion);
Md3ReadResult ReadMd3Bytes(const unsigned char* data, size_t size, Md3Part& part);

// The three steps, in this order, on one read state. On kRead the header
// step has copied the header and moved past the frame records; tags and
// surfaces return false for a part to refuse.
Md3ReadResult ReadMd3Header(Md3ReadState& state, Md3Part& part);
bool ReadMd3Tags(Md3ReadState& state, Md3Part& part);
bool ReadMd3Surfaces(Md3ReadState& state, Md3Part& part);
