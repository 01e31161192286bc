#pragma once
// The sync toolbar item: a button item whose image shows whether a sync is
// running, and whose enabled state also follows a condition its window gives
// it (the window's document is the default database): enabled only where the
// condition holds and the responder that answers its action agrees.

#include "App/VLIToolbarItem.h"

#include <QIcon>
#include <functional>

namespace velloc {

class SyncToolbarItemButton : public VLIToolbarItem {
    Q_OBJECT
public:
    explicit SyncToolbarItemButton(const QString& itemIdentifier, QObject* parent = nullptr);

    // What the enabled state is bound to; none: always allowed.
    void setEnabledCondition(std::function<bool()> condition);
    // Evaluates the condition again (its inputs changed).
    void updateEnabledState();

    void validate() override;

    bool isSyncing() const { return syncing_; }
    void syncingStarted();
    void syncingStopped();

    // The image shown while idle (the syncing image is drawn over it).
    void setIdleImage(const QIcon& image);

private:
    void showState();

    std::function<bool()> condition_;
    QIcon idleImage_;
    bool syncing_ = false;
};

} // namespace velloc
