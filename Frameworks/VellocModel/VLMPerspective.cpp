// Perspectives: the name shown for an unnamed one.
#include "VellocModel/VLMPerspective.h"

QString VLMPerspective::displayStringForEmptyName() { return QStringLiteral("Untitled Perspective"); }
