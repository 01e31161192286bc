#pragma once
// The interface style the person chose: follow the desktop, or always light,
// dark or black (a dark appearance with darker colours).

#include <QtGlobal>

enum class VellocAppearanceUserInterfaceStyle : int {
    Automatic = 0,
    Light = 1,
    Dark = 2,
    Black = 3,
};

// A stored or received value; anything outside 0 to 3 is automatic.
inline VellocAppearanceUserInterfaceStyle VellocAppearanceUserInterfaceStyleFromValue(qint64 value)
{
    if (value < 0 || value > 3)
        return VellocAppearanceUserInterfaceStyle::Automatic;
    return VellocAppearanceUserInterfaceStyle(int(value));
}
