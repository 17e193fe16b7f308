// What every converter fuzzer asks of a block it was handed: the block
// reader takes back what the writer made.
#pragma once

#include <cstdint>

#include <convert/kvx_records.h>

// Aborts when the reader refuses the block.
void RequireBlockParses(const unsigned char* block, uint32_t size, const char* source);
// Writes the object as a block and requires that block to parse.
void RequireObjectRoundTrips(const KvxObject* object, const char* source);
