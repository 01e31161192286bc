#pragma once
// Sees the store from a header: everyone including it would too.
#include "VellocModel/Store/Saving.h"
