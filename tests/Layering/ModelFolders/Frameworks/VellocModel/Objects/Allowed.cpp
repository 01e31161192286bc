// A source of the objects may ask the store.
#include "VellocModel/Objects/Leaky.h"
#include "VellocModel/Store/Saving.h"
