#pragma once
// The model's entities: one shared description of every kind of object.

#include "VellocModel/TesselDataObjects/TDOEntity.h"

const TDOModel& VLMModel();
