#pragma once
// The toolbar's search field: a line edit with a search image, a clear button
// and a delegate that hears what a person does with it. The search itself is
// the window's search controller's; the field only reports.

#include <QLineEdit>

namespace velloc {

class VLISearchField;

class VLISearchFieldDelegate {
public:
    virtual ~VLISearchFieldDelegate() = default;
    // Every change of the text (typing, clearing, pasting).
    virtual void searchFieldTextDidChange(VLISearchField*, const QString& /*text*/) {}
    // Return pressed.
    virtual void searchFieldDidPerformSearch(VLISearchField*, const QString& /*text*/) {}
    // Escape pressed: the text is cleared first.
    virtual void searchFieldDidCancel(VLISearchField*) {}
};

class VLISearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit VLISearchField(QWidget* parent = nullptr);

    VLISearchFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(VLISearchFieldDelegate* delegate) { delegate_ = delegate; }

    // The size the field takes in a toolbar.
    static QSize maximumFieldSize();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    VLISearchFieldDelegate* delegate_ = nullptr;
};

} // namespace velloc
