#pragma once
// The window of a database document. For now a plain window titled with the
// database's name, showing the database's projects with their actions in an
// outline; the panes come with the document window itself.

#include "PlatformUI/WindowController.h"

#include <QPointer>
#include <memory>

class QWidget;
class VLMEditingContext;
class VLMXMLDataStore;

namespace velloc {

class VLIPlainProjectsOutlineViewController;

// What a database document tells its windows about the database they show.
class DocumentWindowDatabase {
public:
    virtual ~DocumentWindowDatabase() = default;
    virtual VLMEditingContext* editingContext() const = 0;
    virtual VLMXMLDataStore* dataStore() const = 0;
};

class DocumentWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit DocumentWindowController(QObject* parent = nullptr);
    ~DocumentWindowController() override;

    // A document that is a DocumentWindowDatabase gives the window its database.
    void setDocument(platform::Document* document) override;
    // The database the window shows (none: the document's name only).
    void setDatabase(VLMEditingContext* editingContext, VLMXMLDataStore* store);
    VLIPlainProjectsOutlineViewController* projectsOutlineController() const { return projectsOutline_.get(); }
    // Field editors commit their text into the model.
    void pushPartialEdits() {}
    void endEditing();
    void performCleanup() {}
    void showWindow(QObject* sender) override;
    // Whether the window was ever on screen (a new one is placed before it first shows).
    bool hasShownWindow() const { return hasShownWindow_; }

protected:
    platform::Window* makeWindow() override;

private:
    void showContent();

    bool hasShownWindow_ = false;
    VLMEditingContext* editingContext_ = nullptr;
    VLMXMLDataStore* store_ = nullptr;
    std::unique_ptr<VLIPlainProjectsOutlineViewController> projectsOutline_;
    QPointer<QWidget> content_;
};

} // namespace velloc
