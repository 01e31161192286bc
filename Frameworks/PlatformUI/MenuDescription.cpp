/*
 * Turns menu descriptions, made in code or read from JSON, into Menu objects. Reading and building
 * are separate steps: menuDescriptionFromJson yields plain values and makes no menu, and buildMenu
 * makes the items from them. Both follow submenus by recursion. Reading is all or nothing, as the
 * first bad entry ends it with an error that says where the entry is.
 */
#include "PlatformUI/MenuDescription.h"

#include "PlatformUI/Menu.h"
#include "PlatformUI/UITr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform {

MenuItemDescription MenuItemDescription::item(const QString& title, const QString& action, const QString& key, unsigned modifiers)
{
    MenuItemDescription d;
    d.title = title;
    d.action = action;
    d.keyEquivalent = key;
    d.modifiers = modifiers;
    return d;
}

MenuItemDescription MenuItemDescription::separatorItem()
{
    MenuItemDescription d;
    d.separator = true;
    return d;
}

MenuItemDescription MenuItemDescription::menu(const QString& title, const QList<MenuItemDescription>& items)
{
    MenuItemDescription d;
    d.title = title;
    // Set apart from the list, so that an empty list still gives the item a submenu, one that can
    // be filled later.
    d.hasSubmenu = true;
    d.submenu = items;
    return d;
}

MenuItemDescription MenuItemDescription::withMnemonic() const
{
    // Works on a copy, so it can be chained onto item() or menu() and leaves the original as it
    // was.
    MenuItemDescription d = *this;
    d.titleMarksMnemonic = true;
    return d;
}

namespace {

MenuItem* buildItem(const MenuItemDescription& d)
{
    // A separator ignores every other field of its description, the identifier and the hidden flag
    // included.
    if (d.separator)
        return MenuItem::separatorItem();
    // The title is left empty here because the constructor takes it literally; the flag decides
    // below whether "&" is a mark.
    auto* item = new MenuItem(QString(), d.action, d.keyEquivalent);
    if (d.titleMarksMnemonic)
        item->setTitleWithMnemonic(d.title);
    else
        item->setTitle(d.title);
    item->setKeyEquivalentModifierMask(d.modifiers);
    item->setTag(d.tag);
    item->setRepresentedObject(d.representedObject);
    item->setIdentifier(d.identifier);
    item->setHidden(d.hidden);
    // The submenu is named from the item's title, not the description's, so that "&File" names it
    // "File" without the mark. The item owns the new menu.
    if (d.hasSubmenu || !d.submenu.isEmpty())
        item->setSubmenu(buildMenu(item->title(), d.submenu));
    return item;
}

bool fail(Error* outError, const QString& reason)
{
    return setError(outError, Error(CocoaErrorDomain, PropertyListReadCorruptError,
                                    {{LocalizedDescriptionKey, UITr::tr("The menu description could not be read.")},
                                     {LocalizedFailureReasonErrorKey, reason}}));
}

std::optional<QList<MenuItemDescription>> parseItems(const QJsonArray& array, const QString& where, Error* outError)
{
    QList<MenuItemDescription> items;
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The path grows with each level: the third entry in the first menu's submenu is
        // "menu[0].submenu[2]".
        const QString here = QStringLiteral("%1[%2]").arg(where).arg(i);
        if (!array.at(i).isObject()) {
            fail(outError, UITr::tr("%1 is not an object.").arg(here));
            return std::nullopt;
        }
        const QJsonObject o = array.at(i).toObject();
        MenuItemDescription d;
        // Missing values and values of another type read as false, 0 or empty text. A title that
        // is a number therefore ends in the "no title" error below.
        d.separator = o.value(QStringLiteral("separator")).toBool();
        d.title = o.value(QStringLiteral("title")).toString();
        d.action = o.value(QStringLiteral("action")).toString();
        d.keyEquivalent = o.value(QStringLiteral("key")).toString();
        // The size counts UTF-16 units, so a character that needs a surrogate pair is refused as
        // well.
        if (d.keyEquivalent.size() > 1) {
            fail(outError, UITr::tr("%1 has a key equivalent of more than one character.").arg(here));
            return std::nullopt;
        }
        if (o.contains(QStringLiteral("modifiers"))) {
            // A list given replaces the default Command instead of adding to it: ["shift"] means
            // Shift alone, and [] no modifier.
            d.modifiers = 0;
            for (const QJsonValue& m : o.value(QStringLiteral("modifiers")).toArray()) {
                const QString name = m.toString();
                if (name == QLatin1String("command"))
                    d.modifiers |= CommandKeyMask;
                else if (name == QLatin1String("shift"))
                    d.modifiers |= ShiftKeyMask;
                else if (name == QLatin1String("option"))
                    d.modifiers |= AlternateKeyMask;
                else if (name == QLatin1String("control"))
                    d.modifiers |= ControlKeyMask;
                else {
                    fail(outError, UITr::tr("%1 names an unknown modifier “%2”.").arg(here, name));
                    return std::nullopt;
                }
            }
        }
        d.tag = o.value(QStringLiteral("tag")).toInt();
        d.identifier = o.value(QStringLiteral("identifier")).toString();
        d.hidden = o.value(QStringLiteral("hidden")).toBool();
        d.titleMarksMnemonic = o.value(QStringLiteral("mnemonic")).toBool();
        if (o.contains(QStringLiteral("representedObject")))
            d.representedObject = o.value(QStringLiteral("representedObject")).toVariant();
        if (o.contains(QStringLiteral("submenu"))) {
            if (!o.value(QStringLiteral("submenu")).isArray()) {
                fail(outError, UITr::tr("%1 has a submenu that is not a list.").arg(here));
                return std::nullopt;
            }
            auto sub = parseItems(o.value(QStringLiteral("submenu")).toArray(), here + QStringLiteral(".submenu"), outError);
            // The inner call has already filled in the error with the deeper path, so it is passed
            // on as it is.
            if (!sub)
                return std::nullopt;
            d.hasSubmenu = true;
            d.submenu = *sub;
        }
        // Checked after the submenu, so a fault inside the submenu is reported before a missing
        // title here.
        if (!d.separator && d.title.isEmpty()) {
            fail(outError, UITr::tr("%1 has no title.").arg(here));
            return std::nullopt;
        }
        items.append(d);
    }
    return items;
}

} // namespace

Menu* buildMenu(const QString& title, const QList<MenuItemDescription>& items)
{
    auto* menu = new Menu(title);
    // Each item is handed to the menu, which becomes its parent and destroys it in its own
    // destructor.
    for (const MenuItemDescription& d : items)
        menu->addItem(buildItem(d));
    return menu;
}

std::optional<QList<MenuItemDescription>> menuDescriptionFromJson(const QByteArray& json, Error* outError)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Tested before the array check: text that fails to parse gives a null document, which would
    // otherwise be reported only as not being a list.
    if (parseError.error != QJsonParseError::NoError) {
        fail(outError, parseError.errorString());
        return std::nullopt;
    }
    if (!doc.isArray()) {
        fail(outError, UITr::tr("The description is not a list of menus."));
        return std::nullopt;
    }
    return parseItems(doc.array(), QStringLiteral("menu"), outError);
}

} // namespace platform
