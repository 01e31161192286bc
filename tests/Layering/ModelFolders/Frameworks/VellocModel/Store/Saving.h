#pragma once
#include "VellocModel/Objects/Leaky.h"
#include "VellocModel/TesselDataObjects/Base.h"
