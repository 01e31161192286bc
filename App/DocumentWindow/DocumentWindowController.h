#pragma once
// The window of a database document. For now a plain window titled with the
// database's name; the panes come with the document window itself.

#include "PlatformUI/WindowController.h"

namespace velloc {

class DocumentWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit DocumentWindowController(QObject* parent = nullptr);
    ~DocumentWindowController() override;

    void setDocument(platform::Document* document) override;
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
    bool hasShownWindow_ = false;
};

} // namespace velloc
