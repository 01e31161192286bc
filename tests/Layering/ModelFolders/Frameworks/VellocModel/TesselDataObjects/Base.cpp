// The lowest folder reaches up from a source as well.
#include "VellocModel/TesselDataObjects/Base.h"
#include "VellocModel/Objects/Leaky.h"
