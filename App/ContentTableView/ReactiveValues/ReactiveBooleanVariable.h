#pragma once
// A boolean fact set by its owner (the pointer is over the row, the row is
// selected); pushes only when the value changes.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"

namespace velloc {

class ReactiveBooleanVariable : public ReactiveBooleanSourceImplementation {
public:
    ReactiveBooleanVariable() = default;
    explicit ReactiveBooleanVariable(const QString& identifier) : identifier_(identifier) {}

    void set() { setValue(true); }
    void clear() { setValue(false); }
    void setValue(bool value);

    bool value() override { return value_; }
    const QString& identifier() const { return identifier_; }
    // "identifier(YES)" or "identifier(NO)".
    QString description() override;

private:
    bool value_ = false;
    QString identifier_;
};

} // namespace velloc
