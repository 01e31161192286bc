#include "App/Left.h"
#include "App/Right.h"
