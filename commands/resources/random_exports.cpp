// RANDOM: the generator's next value for the BASIC program.
#include <host/export.h>

#include "random_numbers.h"

ORVEK_EXPORT double Random();

double Random() { return NextRandom(); }
