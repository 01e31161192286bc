// Fixture of the layering check: includes the cycle, not on it.
#include "App/Left.h"
