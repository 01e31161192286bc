#pragma once
// Small helpers on menus, sets, errors and colours that many windows share.

#include <QColor>
#include <QSet>

class QWidget;

namespace platform {
class Error;
class Menu;
class MenuItem;
}

namespace velloc {

// Whether `item` lies in `menu` or in any submenu below it (walking up from
// the item through the items its menus hang from). No item: false.
bool menuContainsItem(const platform::Menu* menu, const platform::MenuItem* item);

// Presents the error as a sheet on the window (through the application's
// error presentation, the delegate's step included); nothing follows it.
void presentErrorModalForWindow(const platform::Error& error, QWidget* window);

// A colour of random red, green, blue and alpha (the four bytes of one random
// number, lowest first, each over 256); the opaque one has alpha 1. For debugging.
QColor VLIRandomColor();
QColor VLIRandomOpaqueColor();

template <typename T>
void addObjectsFromSet(QSet<T>& set, const QSet<T>& other)
{
    set.unite(other);
}

template <typename T>
void removeObjectsFromSet(QSet<T>& set, const QSet<T>& other)
{
    set.subtract(other);
}

// Replaces `oldObject` with `newObject`: the old one goes; the new one comes
// in when the old one was a member, or whenever `onlyIfExists` is false.
// Answers whether it added.
template <typename T>
bool replaceObject(QSet<T>& set, const T& oldObject, const T& newObject, bool onlyIfExists)
{
    const bool wasMember = set.remove(oldObject);
    if (!wasMember && onlyIfExists)
        return false;
    set.insert(newObject);
    return true;
}

} // namespace velloc
