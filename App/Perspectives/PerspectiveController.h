#pragma once
// The perspectives window controller of the process. Only what the
// application shell calls is here yet: committing editing and following the
// default database's store as it opens and closes.

class VLMXMLDataStore;

namespace velloc {

class PerspectiveController {
public:
    virtual ~PerspectiveController() = default;
    // Made on first use; tests may install their own.
    static PerspectiveController* sharedPerspectiveController();
    static void setSharedPerspectiveController(PerspectiveController* controller);

    // Ends editing in the perspectives window; always succeeds.
    virtual bool commitEditing() { return true; }
    virtual void initializePerspectivesWithDataStore(VLMXMLDataStore* store) { dataStore_ = store; }
    virtual void willCloseDefaultDataStore(VLMXMLDataStore* store)
    {
        if (dataStore_ == store)
            dataStore_ = nullptr;
    }
    VLMXMLDataStore* dataStore() const { return dataStore_; }

private:
    VLMXMLDataStore* dataStore_ = nullptr;
};

} // namespace velloc
