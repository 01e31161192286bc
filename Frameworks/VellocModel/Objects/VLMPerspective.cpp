// Perspectives: the name shown for an unnamed one.
#include "VellocModel/Objects/VLMPerspective.h"

#include "VellocModel/VLMTr.h"

QString VLMPerspective::displayStringForEmptyName() { return VLMTr::tr("Untitled Perspective"); }
