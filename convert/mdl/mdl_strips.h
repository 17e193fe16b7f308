// Reading the triangle strips and fans of the first model of the first body
// part into the strip table, with one bone number per vertex read.
#pragma once

bool ReadMdlStripsAndFans();
