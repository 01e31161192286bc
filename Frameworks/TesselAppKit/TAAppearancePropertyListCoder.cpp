/*
 * Converts between an appearance's flat key paths and the nested dictionaries of theme files, and
 * reports where the two disagree. The coder holds no data of its own: key paths, types and values
 * are asked from the appearance on each call. The key check measures a dictionary the caller
 * passes in, while the value check covers the lists the appearance itself has read, so a full
 * check of a theme needs both.
 */
#include "TesselAppKit/TAAppearancePropertyListCoder.h"

#include "TesselAppKit/TAAppearance.h"

#include <QSet>

namespace {
// Descends one part per call: "SidebarOutline.default.LeftMargin" passes index 0 and 1 as
// dictionaries and stores the value at index 2. Maps are values, so the child is a copy that must
// be put back after the recursion, or the change is lost. A part not there yet starts as an empty
// map.
void insert(QVariantMap& map, const QStringList& parts, int index, const QVariant& value)
{
    if (index == parts.size() - 1) {
        map.insert(parts[index], value);
        return;
    }
    QVariantMap child = map.value(parts[index]).toMap();
    insert(child, parts, index + 1, value);
    map.insert(parts[index], child);
}
} // namespace

TAAppearancePropertyListCoder::TAAppearancePropertyListCoder(const TAAppearance* codeable) : codeable_(codeable) {}

QVariantMap TAAppearancePropertyListCoder::propertyList() const
{
    QVariantMap list;
    for (const QString& keyPath : codeable_->recognisedKeyPaths()) {
        const auto type = codeable_->typeForKeyPath(keyPath);
        if (!type)
            continue;
        // A key path whose type is known but which no list gives a value of that type is left out,
        // not written as an empty value.
        if (const auto value = codeable_->valueForKeyPath(keyPath, *type))
            insert(list, keyPath.split(QLatin1Char('.')), 0, TAAppearancePropertyListValue(*value, *type));
    }
    return list;
}

QVariantMap TAAppearancePropertyListCoder::invalidKeysInPropertyList(const QVariantMap& propertyList) const
{
    const QStringList present = codeable_->keyPathsInPropertyList(propertyList);
    const QSet<QString> presentSet(present.begin(), present.end());
    const QStringList recognised = codeable_->recognisedKeyPaths();
    const QSet<QString> recognisedSet(recognised.begin(), recognised.end());
    QStringList missing;
    // Missing keys are measured against the class's own required paths, unknown ones against the
    // whole chain's. A superclass key absent from the list is therefore in neither result unless
    // the class requires it too.
    for (const QString& keyPath : codeable_->requiredKeyPaths())
        if (!presentSet.contains(keyPath))
            missing.append(keyPath);
    QStringList unknown;
    for (const QString& keyPath : present)
        if (!recognisedSet.contains(keyPath))
            unknown.append(keyPath);
    missing.sort();
    unknown.sort();
    QVariantMap result;
    if (!missing.isEmpty())
        result.insert(TAAppearanceMissingKeyKey, missing);
    if (!unknown.isEmpty())
        result.insert(TAAppearanceUnknownKeyKey, unknown);
    return result;
}

bool TAAppearancePropertyListCoder::validatePropertyListValuesWithError(platform::Error* outError) const
{
    const QStringList recognised = codeable_->recognisedKeyPaths();
    const QSet<QString> recognisedSet(recognised.begin(), recognised.end());
    QList<platform::Error> failures;
    QStringList keyPaths = codeable_->keyPathsInReadPropertyLists();
    // Sorting fixes which failure comes first, and so whose error carries the others.
    keyPaths.sort();
    for (const QString& keyPath : keyPaths) {
        // Key paths the class does not read are no type failures; invalidKeysInPropertyList()
        // reports those.
        if (!recognisedSet.contains(keyPath))
            continue;
        platform::Error error;
        if (!codeable_->validateValueAtKeyPath(keyPath, &error))
            failures.append(error);
    }
    if (failures.isEmpty())
        return true;
    QStringList descriptions;
    QVariantList all;
    for (const platform::Error& failure : failures) {
        descriptions.append(failure.localizedDescription());
        all.append(failure.toPropertyList());
    }
    return platform::setError(outError, failures.first()
                                            .withUserInfoValue(platform::LocalizedDescriptionKey, descriptions.join(QLatin1Char('\n')))
                                            .withUserInfoValue(TAAppearanceValidationFailuresErrorKey, all));
}
