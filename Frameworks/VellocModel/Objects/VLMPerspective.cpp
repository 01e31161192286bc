// Perspectives: the name shown for an unnamed one.
#include "VellocModel/Objects/VLMPerspective.h"

QString VLMPerspective::displayStringForEmptyName() { return QStringLiteral("Untitled Perspective"); }
