#pragma once
// Fixture of the layering check: Left and Right include each other.
#include "App/Leaf.h"
