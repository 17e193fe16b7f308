// Misuse of a document number ends the host process: the program cannot go
// on meaningfully once it addresses a document that is not there.
#pragma once

// Returns only when condition is non-zero; otherwise shows message in a box
// captioned "Error" and exits with code 1.
void FatalCheck(int condition, const char* message);
