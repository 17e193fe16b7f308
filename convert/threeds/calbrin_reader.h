// The reader step of the 3DS converter: the scene as .x text in the data
// folder's "kvxtemp.x", turned into an object block by the runtime's X
// converter and read back into the current object.
#pragma once

inline constexpr char kTemporaryXFileName[] = "kvxtemp.x";

bool Convert3dsFile(const char* path);
// Destroys the current object, if any.
bool Free3dsState();
