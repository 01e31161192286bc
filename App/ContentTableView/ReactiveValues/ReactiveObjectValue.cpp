/*
 * Compares and prints the values that reactive sources carry, without keeping any state. Identity
 * demands the same type on both sides; equality settles empty values first, then tries identity,
 * and only then compares numbers across types. The descriptions choose their text by the stored
 * type, testing the specific pointer kinds before the general one.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValue.h"

#include "Platform/KeyValueObserving.h"

#include <QObject>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace velloc {
namespace {

bool isPointerType(QMetaType type)
{
    return type.flags() & (QMetaType::IsPointer | QMetaType::PointerToQObject);
}

// The variant must hold a pointer type: constData() gives the address of the stored pointer, and
// reading it as anything else would be meaningless.
const void* storedPointer(const QVariant& value)
{
    return *static_cast<const void* const*>(value.constData());
}

enum class NumberKind { None, Signed, Unsigned, Floating };

// Bool and the plain character types count as signed integers, so true equals 1. Types not listed
// give None, which keeps strings out of numeric comparison.
NumberKind numberKind(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return NumberKind::Signed;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return NumberKind::Unsigned;
    case QMetaType::Float:
    case QMetaType::Double:
        return NumberKind::Floating;
    default:
        return NumberKind::None;
    }
}

bool numbersEqual(const QVariant& a, NumberKind kindA, const QVariant& b, NumberKind kindB)
{
    // One floating side is enough to compare both as doubles, so the integer 2 equals 2.0.
    if (kindA == NumberKind::Floating || kindB == NumberKind::Floating)
        return a.toDouble() == b.toDouble();
    if (kindA == kindB)
        return kindA == NumberKind::Signed ? a.toLongLong() == b.toLongLong() : a.toULongLong() == b.toULongLong();
    const QVariant& signedValue = kindA == NumberKind::Signed ? a : b;
    const QVariant& unsignedValue = kindA == NumberKind::Signed ? b : a;
    const qlonglong s = signedValue.toLongLong();
    // The sign is tested before the cast, since -1 would turn into the largest unsigned value and
    // could match it.
    return s >= 0 && static_cast<qulonglong>(s) == unsignedValue.toULongLong();
}

} // namespace

QVariant reactiveNullMarker()
{
    return QVariant::fromValue(nullptr);
}

bool isReactiveEmptyValue(const QVariant& value)
{
    // Covers nil, std::nullptr_t and null pointers.
    return value.isNull();
}

bool reactiveObjectsIdentical(const QVariant& a, const QVariant& b)
{
    // The null marker is a valid QVariant, so it is not identical to nil, although
    // reactiveObjectsEqual() treats the two as equal.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    const QMetaType type = a.metaType();
    // An int 1 and a long long 1 stop here as different; only reactiveObjectsEqual() goes on to
    // compare their numbers.
    if (type != b.metaType())
        return false;
    if (isPointerType(type))
        return storedPointer(a) == storedPointer(b);
    if (type.id() == QMetaType::Nullptr)
        return true;
    return type.equals(a.constData(), b.constData());
}

bool reactiveObjectsEqual(const QVariant& a, const QVariant& b)
{
    // Emptiness is settled before types are looked at, because a null pointer and the null marker
    // differ in type yet count as the same empty value.
    const bool aEmpty = isReactiveEmptyValue(a);
    const bool bEmpty = isReactiveEmptyValue(b);
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    if (reactiveObjectsIdentical(a, b))
        return true;
    const NumberKind kindA = numberKind(a.metaType());
    const NumberKind kindB = numberKind(b.metaType());
    if (kindA != NumberKind::None && kindB != NumberKind::None)
        return numbersEqual(a, kindA, b, kindB);
    return false;
}

QString reactiveAddressString(const void* address)
{
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(address), 16);
}

QString reactiveClassName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. When it
    // fails, the raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
    if (name.startsWith(QLatin1String("velloc::")))
        name.remove(0, 8);
    return name;
}

QString reactiveObservedObjectDescription(const std::type_info* type, const void* object)
{
    // The object serves only as an address and is never dereferenced, so it may already be gone;
    // the class comes from the type recorded earlier.
    if (!object || !type)
        return QStringLiteral("<(null) 0x0>");
    return QStringLiteral("<%1 %2>").arg(reactiveClassName(*type), reactiveAddressString(object));
}

QString reactiveObjectDescription(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("(null)");
    const QMetaType type = value.metaType();
    if (type.id() == QMetaType::Nullptr)
        return QStringLiteral("<null>");
    // Asks the object itself for its class, so a live object is required and a subclass shows its
    // own name.
    if (type.flags() & QMetaType::PointerToQObject) {
        const QObject* object = value.value<QObject*>();
        if (!object)
            return QStringLiteral("(null)");
        return QStringLiteral("<%1: %2>").arg(QString::fromLatin1(object->metaObject()->className()), reactiveAddressString(object));
    }
    if (type == QMetaType::fromType<platform::KeyValueObservable*>()) {
        const platform::KeyValueObservable* object = value.value<platform::KeyValueObservable*>();
        if (!object)
            return QStringLiteral("(null)");
        return QStringLiteral("<%1: %2>").arg(reactiveClassName(typeid(*object)), reactiveAddressString(object));
    }
    // Other pointers are not followed; they show the declared pointer type and the address.
    if (isPointerType(type))
        return QStringLiteral("<%1: %2>").arg(QString::fromLatin1(type.name()), reactiveAddressString(storedPointer(value)));
    // Has to precede the string conversion, which would print "true" or "false".
    if (type.id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.canConvert<QString>())
        return value.toString();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(type.name()));
}

} // namespace velloc
