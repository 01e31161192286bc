#pragma once
// Object values of the reactive sources are QVariants:
// - nil is an invalid QVariant;
// - the null marker (a value standing explicitly for "none") is a QVariant
//   holding std::nullptr_t, QVariant::fromValue(nullptr);
// - model objects travel as platform::keyValueObjectVariant (a pointer);
// - everything else (numbers, strings, dates) is a plain value.
//
// Identity decides a push for the valued observers and the expression:
// nil is identical only to nil; pointers are identical when they point to the
// same object; plain values carry no identity of their own, so two of the same
// type and equal value count as the same object (an equal copy is not pushed).
//
// Equality (pattern match, coalescer) is null-aware: nil and the null marker
// are one empty value; numbers compare by numeric value whatever their type;
// other values are equal when identical or of the same type and equal. A string
// never equals a number.

#include <QString>
#include <QVariant>
#include <typeinfo>

namespace velloc {

// Chosen by the registering code to tell its sources apart; each registering
// kind uses the address of an object of its own.
using ReactiveSinkContext = const void*;

QVariant reactiveNullMarker();
// nil or the null marker (or a null pointer).
bool isReactiveEmptyValue(const QVariant& value);
bool reactiveObjectsIdentical(const QVariant& a, const QVariant& b);
bool reactiveObjectsEqual(const QVariant& a, const QVariant& b);

// "(null)" for nil, "<null>" for the null marker, "<Class: 0x…>" for objects,
// the value's text otherwise.
QString reactiveObjectDescription(const QVariant& value);

// Diagnostics helpers shared by the descriptions.
QString reactiveAddressString(const void* address);
QString reactiveClassName(const std::type_info& type);
// "<Class 0x…>" of an observed object, "<(null) 0x0>" without one.
QString reactiveObservedObjectDescription(const std::type_info* type, const void* object);

} // namespace velloc
