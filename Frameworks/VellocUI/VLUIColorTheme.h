#pragma once
// One colour theme of the product: the palette and the named colours of each
// appearance (light and dark), read from a property list of the form
//
//   <dict>
//     <key>Light</key> <dict>
//       <key>Palette</key> <dict> role → "#RRGGBB" …, <key>Disabled</key> <dict> role → colour … </dict> </dict>
//       <key>Colors</key>  <dict> name → "#RRGGBB[AA]" … </dict>
//     </dict>
//     <key>Dark</key> <dict> … the same … </dict>
//   </dict>
//
// with the palette roles named as QPalette names them ("Window", "Text" …).
// A theme made over a base theme takes what it lacks (a whole appearance, a
// colour) from the base. A colour neither has is grey, logged once.

#include "TesselAppKit/TAAppearanceMode.h"

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class VLUIColorTheme {
public:
    // The theme a property list describes; what it cannot read (a colour
    // that is not one, a role that does not exist) goes to `outProblems` and is skipped.
    VLUIColorTheme(const QString& name, const QVariantMap& propertyList, const VLUIColorTheme* base = nullptr,
                   QStringList* outProblems = nullptr);
    // The theme in a property-list file (a resource); a file that cannot be
    // read gives a theme with nothing of its own.
    static VLUIColorTheme fromFile(const QString& name, const QString& path, const VLUIColorTheme* base = nullptr,
                                   QStringList* outProblems = nullptr);

    QString name() const { return name_; }
    const VLUIColorTheme* base() const { return base_; }

    QColor color(const QString& colorName, TAAppearanceName appearance) const;
    bool hasColor(const QString& colorName, TAAppearanceName appearance) const;
    // The names of the colours it (or its base) has for the appearance.
    QStringList colorNames(TAAppearanceName appearance) const;
    QPalette palette(TAAppearanceName appearance) const;
    // The palette roles it (or its base) gives for the appearance's active
    // group, by QPalette's names.
    QStringList paletteRoleNames(TAAppearanceName appearance) const;

    // The names of the roles a theme may give.
    static QStringList knownPaletteRoleNames();

private:
    struct Variant {
        bool present = false;
        QHash<QString, QColor> colors;
        QHash<QPalette::ColorRole, QColor> active;
        QHash<QPalette::ColorRole, QColor> disabled;
    };
    const Variant* variant(TAAppearanceName appearance) const;

    QString name_;
    const VLUIColorTheme* base_ = nullptr;
    Variant light_;
    Variant dark_;
    mutable QSet<QString> reported_;
};
