#pragma once
// The model's entities: one shared description of every kind of object.

#include "VellocModel/TesselDataObjects/TDOEntity.h"

const TDOModel& VLMModel();

// The index of the stored styled note in a named object's entity (-1 = none).
int VLMStyledNoteAttributeIndex(const TDOEntity* entity);
