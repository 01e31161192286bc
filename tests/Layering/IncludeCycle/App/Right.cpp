#include "App/Right.h"
#include "App/Left.h"
