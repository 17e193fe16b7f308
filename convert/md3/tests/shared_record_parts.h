// Part files whose surfaces share what they point at, for the tests and the
// fuzz seeds: every use of the shared record costs as much as one of its own.
#pragma once

#include <vector>

// A part of one frame with surfaceCount surfaces without vertices that all
// point forward at the last one's table of shaderCount shaders.
std::vector<unsigned char> SurfacesOnOneShaderTable(int surfaceCount, int shaderCount);
