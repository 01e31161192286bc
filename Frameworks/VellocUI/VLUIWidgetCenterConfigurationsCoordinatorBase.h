#pragma once
// Base of the widget configuration coordinators: remembers the configurations
// the desktop widgets showed, and forgets them when the database they came
// from is gone.

#include <QSet>
#include <QString>

class VLUIWidgetCenterConfigurationsCoordinatorBase {
public:
    virtual ~VLUIWidgetCenterConfigurationsCoordinatorBase() = default;
    virtual void applicationWillFinishLaunching() { launched_ = true; }
    virtual void willPerformFirstRunForMissingDefaultDocument() { configurationIdentifiers_.clear(); }

    bool hasLaunched() const { return launched_; }
    QSet<QString> configurationIdentifiers() const { return configurationIdentifiers_; }
    void noteConfiguration(const QString& identifier) { configurationIdentifiers_.insert(identifier); }

private:
    bool launched_ = false;
    QSet<QString> configurationIdentifiers_;
};
