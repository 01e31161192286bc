/*
 * Turns a property list into two sets of colours and palette roles, light_ and dark_, which the
 * constructor fills and nothing changes later. A single colour is looked up in the theme's own set
 * first and then up the chain of base_ pointers. Palettes and name lists are built the other way
 * round, starting from the base's answer and laying the theme's own entries over it. The base is
 * held as a plain pointer and not owned, so it must outlive each theme made over it.
 */
#include "VellocUI/VLUIColorTheme.h"

#include "TesselAppKit/TAAppearance.h"
#include "TesselAppKit/TAColor.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcColorTheme, "velloc.colortheme")

namespace {

// The one place where role names and QPalette roles meet: parsing and both listings of role names
// go through it, so a role added here becomes readable and listed at once. The table is built on
// the first call and lives on, which makes returning a reference valid.
const QList<QPair<QString, QPalette::ColorRole>>& roles()
{
    static const QList<QPair<QString, QPalette::ColorRole>> table = {
        {QStringLiteral("Window"), QPalette::Window},
        {QStringLiteral("WindowText"), QPalette::WindowText},
        {QStringLiteral("Base"), QPalette::Base},
        {QStringLiteral("AlternateBase"), QPalette::AlternateBase},
        {QStringLiteral("ToolTipBase"), QPalette::ToolTipBase},
        {QStringLiteral("ToolTipText"), QPalette::ToolTipText},
        {QStringLiteral("PlaceholderText"), QPalette::PlaceholderText},
        {QStringLiteral("Text"), QPalette::Text},
        {QStringLiteral("Button"), QPalette::Button},
        {QStringLiteral("ButtonText"), QPalette::ButtonText},
        {QStringLiteral("BrightText"), QPalette::BrightText},
        {QStringLiteral("Light"), QPalette::Light},
        {QStringLiteral("Midlight"), QPalette::Midlight},
        {QStringLiteral("Mid"), QPalette::Mid},
        {QStringLiteral("Dark"), QPalette::Dark},
        {QStringLiteral("Shadow"), QPalette::Shadow},
        {QStringLiteral("Highlight"), QPalette::Highlight},
        {QStringLiteral("HighlightedText"), QPalette::HighlightedText},
        {QStringLiteral("Link"), QPalette::Link},
        {QStringLiteral("LinkVisited"), QPalette::LinkVisited},
    };
    return table;
}

// The match is exact and case-sensitive: "Text" gives QPalette::Text, "text" gives nullopt and
// ends up among the problems.
std::optional<QPalette::ColorRole> roleNamed(const QString& name)
{
    for (const auto& [roleName, role] : roles())
        if (roleName == name)
            return role;
    return std::nullopt;
}

// Whatever is not Dark counts as light. The constructor and variant() make the same split and must
// stay in step with this one, because the key read from the list decides which set is filled.
QString appearanceKey(TAAppearanceName appearance)
{
    return appearance == TAAppearanceName::Dark ? QStringLiteral("Dark") : QStringLiteral("Light");
}

// Passes each entry that reads as a colour to `take`. One that does not is recorded by its path,
// for example "Dark.Colors.titleText", or dropped silently when the caller gave no list.
void readColors(const QVariantMap& map, const QString& where, QStringList* problems, const std::function<void(const QString&, const QColor&)>& take)
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (auto color = TAColorFromPropertyListValue(*it))
            take(it.key(), *color);
        else if (problems)
            problems->append(where + QLatin1Char('.') + it.key());
    }
}

} // namespace

VLUIColorTheme::VLUIColorTheme(const QString& name, const QVariantMap& propertyList, const VLUIColorTheme* base, QStringList* outProblems)
    : name_(name)
    , base_(base)
{
    for (TAAppearanceName appearance : {TAAppearanceName::Light, TAAppearanceName::Dark}) {
        const QString key = appearanceKey(appearance);
        // An appearance the list lacks keeps present false, so variant() gives null for it and
        // lookups go straight to the base.
        if (!propertyList.contains(key))
            continue;
        Variant& v = appearance == TAAppearanceName::Dark ? dark_ : light_;
        v.present = true;
        const QVariantMap variant = propertyList.value(key).toMap();
        readColors(variant.value(QStringLiteral("Colors")).toMap(), key + QStringLiteral(".Colors"), outProblems,
                   [&](const QString& colorName, const QColor& color) { v.colors.insert(colorName, color); });
        QVariantMap palette = variant.value(QStringLiteral("Palette")).toMap();
        // Taken out of the map before the active roles are read; left in, the nested dictionary
        // would be treated as a role called "Disabled" and reported as a problem.
        const QVariantMap disabled = palette.take(QStringLiteral("Disabled")).toMap();
        // Makes the callback for one colour group. It is called only for entries whose colour
        // could be read, so an entry yields at most one problem: a bad colour from readColors or
        // an unknown role from here.
        auto takeRole = [&](QHash<QPalette::ColorRole, QColor>& into, const QString& where) {
            return [&into, where, outProblems](const QString& roleName, const QColor& color) {
                if (auto role = roleNamed(roleName))
                    into.insert(*role, color);
                else if (outProblems)
                    outProblems->append(where + QLatin1Char('.') + roleName);
            };
        };
        readColors(palette, key + QStringLiteral(".Palette"), outProblems, takeRole(v.active, key + QStringLiteral(".Palette")));
        readColors(disabled, key + QStringLiteral(".Palette.Disabled"), outProblems,
                   takeRole(v.disabled, key + QStringLiteral(".Palette.Disabled")));
    }
}

// On failure the theme is built from an empty map, which has neither "Light" nor "Dark":
// everything then comes from the base, or is grey without one. The problem recorded is the file
// path, not a key path as for single entries.
VLUIColorTheme VLUIColorTheme::fromFile(const QString& name, const QString& path, const VLUIColorTheme* base, QStringList* outProblems)
{
    platform::Error error;
    const auto list = TAAppearanceReadPropertyListFile(path, &error);
    if (!list) {
        qCWarning(lcColorTheme).noquote() << "Colour theme" << name << "cannot be read from" << path << ":" << error.debugDescription();
        if (outProblems)
            outProblems->append(path);
    }
    return VLUIColorTheme(name, list.value_or(QVariantMap()), base, outProblems);
}

const VLUIColorTheme::Variant* VLUIColorTheme::variant(TAAppearanceName appearance) const
{
    const Variant& v = appearance == TAAppearanceName::Dark ? dark_ : light_;
    return v.present ? &v : nullptr;
}

// Tells without logging whether color() would find a real colour here or anywhere up the chain;
// color() depends on that before it turns to the base.
bool VLUIColorTheme::hasColor(const QString& colorName, TAAppearanceName appearance) const
{
    if (const Variant* v = variant(appearance); v && v->colors.contains(colorName))
        return true;
    return base_ && base_->hasColor(colorName, appearance);
}

QColor VLUIColorTheme::color(const QString& colorName, TAAppearanceName appearance) const
{
    if (const Variant* v = variant(appearance))
        if (const auto it = v->colors.constFind(colorName); it != v->colors.constEnd())
            return *it;
    // Asking first keeps the base from logging the miss under its own name: a colour that no theme
    // in the chain has is reported by the theme that was asked.
    if (base_ && base_->hasColor(colorName, appearance))
        return base_->color(colorName, appearance);
    // The appearance is part of the key, so a colour missing from both is logged twice, as
    // "name/Light" and "name/Dark". This const method writes to reported_, so calls on one theme
    // must not overlap between threads.
    const QString what = colorName + QLatin1Char('/') + appearanceKey(appearance);
    if (!reported_.contains(what)) {
        reported_.insert(what);
        qCWarning(lcColorTheme).noquote() << "Colour theme" << name_ << "has no colour" << colorName << "for" << appearanceKey(appearance);
    }
    return QColor(0x80, 0x80, 0x80);
}

QStringList VLUIColorTheme::colorNames(TAAppearanceName appearance) const
{
    // A colour that overrides the base's is in both lists, hence the removal of duplicates below.
    QStringList names = base_ ? base_->colorNames(appearance) : QStringList();
    if (const Variant* v = variant(appearance))
        names.append(v->colors.keys());
    names.removeDuplicates();
    names.sort();
    return names;
}

QPalette VLUIColorTheme::palette(TAAppearanceName appearance) const
{
    // Without a base the start is Qt's default palette, so roles that no theme in the chain gives
    // keep Qt's colours.
    QPalette palette = base_ ? base_->palette(appearance) : QPalette();
    if (const Variant* v = variant(appearance)) {
        // QPalette::All also writes the disabled group, so the disabled colours have to be set
        // afterwards. It also replaces a disabled colour from the base: a theme that gives "Text"
        // only as an active role gets that colour for disabled text too, whatever the base had
        // under "Disabled".
        for (auto it = v->active.constBegin(); it != v->active.constEnd(); ++it)
            palette.setColor(QPalette::All, it.key(), *it);
        for (auto it = v->disabled.constBegin(); it != v->disabled.constEnd(); ++it)
            palette.setColor(QPalette::Disabled, it.key(), *it);
    }
    return palette;
}

QStringList VLUIColorTheme::paletteRoleNames(TAAppearanceName appearance) const
{
    // Goes through the table because the hash holds only role values, not their names. A role
    // given only under "Disabled" is not listed.
    QStringList names = base_ ? base_->paletteRoleNames(appearance) : QStringList();
    if (const Variant* v = variant(appearance))
        for (const auto& [roleName, role] : roles())
            if (v->active.contains(role))
                names.append(roleName);
    names.removeDuplicates();
    names.sort();
    return names;
}

QStringList VLUIColorTheme::knownPaletteRoleNames()
{
    QStringList names;
    for (const auto& [roleName, role] : roles())
        names.append(roleName);
    names.sort();
    return names;
}
