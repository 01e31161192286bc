#pragma once
// Holds the quit back while a sync runs. (Its window, with "Quit Now" and
// "Cancel", comes with sync; for now the quit waits for the sync to end.)

#include "TesselAppKit/TAController.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace velloc {

class SyncManager;

class QuitDuringSync : public QObject, public VLControllerStatusObserver {
    Q_OBJECT
public:
    // Unless one already runs: postpones termination and, from the next turn,
    // lets it continue (after integrating delayed changes) once no sync runs.
    static void runModalWithSyncManager(SyncManager* manager);
    static bool isRunning();
    // How often the end of the sync is looked for (milliseconds).
    static void setPollInterval(int ms);

private:
    explicit QuitDuringSync(SyncManager* manager);
    void check();

    QPointer<SyncManager> manager_;
    QTimer timer_;
};

} // namespace velloc
