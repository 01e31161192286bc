#pragma once
// Appearance classes: the objects through which views read metrics and
// colours by key path from property lists, one list per class named after it
// ("<Class>.plist"), so that a theme (a folder of such lists) restyles the
// application without code. One shared instance per class
// (appearanceForClass).
//
// An appearance of class C reads a key path from, in order: C's list in the
// switchable folder (the palette the current appearance picks, see
// directoryForSwitchablePropertyList), C's list in its default folder, then
// the same two for each superclass. The first value of the right type wins: a
// value of the wrong type is skipped, so the default applies; a key path no
// list has reads as its type's empty value (0, transparent, an empty size).
// Both are logged once and listed in problems(); a bad theme never stops the
// program. A theme folder may come from anywhere, so its files are read as
// outside input (RegularFile, at most MaximumPropertyListFileSize; the
// property-list parser admits no entities); one that cannot be read counts as
// absent (listed in problems()).
//
// Value types, as the files write them: numbers (integer or real), colours
// ("#RRGGBB", "#RRGGBBAA"), sizes ("{width, height}"), edge insets ("{top,
// left, bottom, right}"), booleans, text, and font descriptors (the
// TAFontDescriptor dictionary). A key path's type is the one a class of the
// chain declares, else the one its value has in the built-in (default
// folder) lists. Dotted key paths walk nested dictionaries
// ("SidebarOutline.default.LeftMargin").

#include "Platform/Error.h"
#include "TesselAppKit/TAFontDescriptor.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

enum class TAAppearanceValueType { Number, Color, Size, EdgeInsets, Bool, String, FontDescriptor };
// "number", "color", "size", "edge insets", "boolean", "string", "font descriptor".
QString TAAppearanceValueTypeName(TAAppearanceValueType type);

struct TAEdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const TAEdgeInsets&) const = default;
};
Q_DECLARE_METATYPE(TAEdgeInsets)
Q_DECLARE_METATYPE(TAFontDescriptor)

struct TAAppearanceKeyDeclaration {
    QString keyPath;
    TAAppearanceValueType type;
};

// The entries of invalidKeysInPropertyList (TAAppearancePropertyListCoder):
// arrays of key paths.
inline const QString TAAppearanceMissingKeyKey = QStringLiteral("TAAppearanceMissingKeyKey");
inline const QString TAAppearanceUnknownKeyKey = QStringLiteral("TAAppearanceUnknownKeyKey");

// Errors of validation: a value of the wrong type.
inline const QString TAAppearanceErrorDomain = platform::ReverseDomainPrefix + QStringLiteral(".TesselAppKit.Appearance");
inline constexpr int TAAppearanceExpectedTypeError = 1;
inline const QString TAAppearanceKeyPathErrorKey = QStringLiteral("TAAppearanceKeyPath");
inline const QString TAAppearanceExpectedTypeErrorKey = QStringLiteral("TAAppearanceExpectedType");
// Of a validation that found several: every failure's error, as property lists (Error::toPropertyList).
inline const QString TAAppearanceValidationFailuresErrorKey = QStringLiteral("TAAppearanceValidationFailures");

class TAAppearance {
public:
    virtual ~TAAppearance();
    TAAppearance(const TAAppearance&) = delete;
    TAAppearance& operator=(const TAAppearance&) = delete;

    // Theme files are kilobytes; anything near this is not one.
    static constexpr qint64 MaximumPropertyListFileSize = 1024 * 1024;

    // The shared instance of T, made on first use and kept for the process.
    template <class T>
    static T* appearanceForClass()
    {
        static T* const shared = new T;
        return shared;
    }
    // An appearance of T that reads nothing but T's list in `directory` (no
    // switchable folder, no defaults, no superclass lists), for checking a
    // theme; none, and an error, when that list is missing or unreadable.
    template <class T>
    static std::unique_ptr<T> appearanceForValidatingPropertyListInDirectory(const QString& directory,
                                                                            platform::Error* outError = nullptr)
    {
        std::unique_ptr<T> appearance(new T);
        if (!appearance->readOnlyPropertyListInDirectory(directory, outError))
            return nullptr;
        return appearance;
    }

    // The name of its class, then of each superclass: the names of its lists.
    const QStringList& classNames() const { return classNames_; }
    QString className() const { return classNames_.value(0); }

    // Typed readers (see the top of this file for what a missing or mistyped value reads as).
    double CGFloatForKeyPath(const QString& keyPath) const;
    QColor colorForKeyPath(const QString& keyPath) const;
    QSizeF sizeForKeyPath(const QString& keyPath) const;
    TAEdgeInsets edgeInsetsForKeyPath(const QString& keyPath) const;
    bool boolForKeyPath(const QString& keyPath) const;
    QString stringForKeyPath(const QString& keyPath) const;
    TAFontDescriptor fontDescriptorForKeyPath(const QString& keyPath) const;

    // The value at `keyPath` read as `type` (double, QColor, QSizeF,
    // TAEdgeInsets, bool, QString, TAFontDescriptor); none when no list has
    // one of that type. Records nothing.
    std::optional<QVariant> valueForKeyPath(const QString& keyPath, TAAppearanceValueType type) const;
    // The type of a key path's values; none for one no class of the chain knows.
    std::optional<TAAppearanceValueType> typeForKeyPath(const QString& keyPath) const;

    // Key paths its class must have values for: those it declares, those of
    // its own built-in list, and additionalLocalKeyPaths().
    QStringList requiredKeyPaths() const;
    // Key paths it reads at all: the required ones of its class and of every superclass.
    QStringList recognisedKeyPaths() const;
    // The key paths of values in a list (a nested dictionary is a namespace
    // unless it describes a font).
    QStringList keyPathsInPropertyList(const QVariantMap& propertyList) const;
    // The key paths of the values in the lists it reads.
    QStringList keyPathsInReadPropertyLists() const;

    // Further key paths a class reads that no list of its own names (a hook for subclasses).
    virtual QSet<QString> additionalLocalKeyPaths() const { return {}; }
    // Whether the value at `keyPath` (as read first) has the key path's type;
    // a key path without a value or without a known type passes here (the
    // coder reports those). Subclasses may check more.
    virtual bool validateValueAtKeyPath(const QString& keyPath, platform::Error* outError) const;
    // The error for a value that is not of `typeName` (TAAppearanceValueTypeName).
    static platform::Error validationErrorForExpectedTypeName(const QString& typeName, const QString& keyPath);

    // What reading found wrong so far: key paths no list had a value of the
    // right type for, values of the wrong type ("<key path> in <file>"), and
    // files that could not be read.
    struct Problems {
        QStringList missingKeyPaths;
        QStringList mistypedKeyPaths;
        QStringList unreadableFiles;
    };
    Problems problems() const;

    // Forgets the switchable folder and the lists read; the next lookup asks
    // directoryForSwitchablePropertyList() again.
    void invalidateDirectoryURLForSwitchablePlist();

protected:
    // `classNames`: the most derived class first.
    explicit TAAppearance(QStringList classNames);
    // Properties `className` declares (each class in its constructor).
    void declareProperties(const QString& className, const QList<TAAppearanceKeyDeclaration>& declarations);
    // The folder of the built-in lists; none by default.
    virtual QString defaultDirectory() const { return {}; }
    // The folder of the palette in use, asked on the first lookup after each
    // invalidation; empty for none.
    virtual QString directoryForSwitchablePropertyList() const { return {}; }

private:
    struct Source {
        QString path;
        QString className;
        QVariantMap values;
    };
    struct Declaration {
        QString className;
        TAAppearanceKeyDeclaration declaration;
    };

    bool readOnlyPropertyListInDirectory(const QString& directory, platform::Error* outError);
    const std::vector<Source>& sources() const;
    const std::vector<Source>& referenceSources() const;
    QVariant valueOrEmpty(const QString& keyPath, TAAppearanceValueType type) const; // the value, else the type's empty one
    std::optional<QVariant> typedValue(const QString& keyPath, TAAppearanceValueType type, bool record) const;
    std::optional<TAAppearanceValueType> declaredType(const QString& keyPath) const;
    void loadInto(std::vector<Source>& into, const QString& directory, const QString& className) const;
    void appendLeaves(const QVariantMap& map, const QString& prefix, QStringList* out) const;

    QStringList classNames_;
    QList<Declaration> declarations_;
    bool validating_ = false;
    mutable bool sourcesLoaded_ = false;
    mutable std::vector<Source> sources_;
    mutable bool referenceLoaded_ = false;
    mutable std::vector<Source> reference_;
    mutable Problems problems_;
    mutable QSet<QString> reported_;
    mutable QHash<QString, QVariant> cache_; // "<type>:<key path>" → value; invalid: none
};

// Reads a theme's property list: a resource (":/…") as it is, any other path
// through RegularFile at most TAAppearance::MaximumPropertyListFileSize long;
// the root must be a dictionary. A missing file fails with
// FileReadNoSuchFileError.
std::optional<QVariantMap> TAAppearanceReadPropertyListFile(const QString& path, platform::Error* outError = nullptr);

// The typed value a property-list value holds, or none when it is not of `type`.
std::optional<QVariant> TAAppearanceParseValue(const QVariant& value, TAAppearanceValueType type);
// A typed value back in its property-list form.
QVariant TAAppearancePropertyListValue(const QVariant& typedValue, TAAppearanceValueType type);
