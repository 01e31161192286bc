#pragma once
// A single-line field that completes what a person types against model
// objects (projects, tags, folders) of a database: the project field of a
// row and the tag editor are ones. While the field edits, the shared
// completion list (VLICompletionController) shows the matches of the typed
// text under the field; Down and Up move in it, Return and Tab take the
// chosen match (and then end editing as a plain field does), Escape closes
// the list first and only a second Escape cancels the edit. The focus stays
// in the field throughout.
//
// The matching is the model's (VLMCompletionDataSource). A field may offer a
// None value ("No Project"): the empty text then stands for no object.
//
// What the field commits: objectValueForString answers the object the text
// names (the single match whose whole text is the string, letter case
// aside), the null value for an empty text when None is offered, nothing
// otherwise; a cell writing the edit asks it (VLICompletionTextFieldObjectValueBeingCommitted).
//
// Main thread only.

#include "App/Completion/VLICompletionController.h"
#include "App/ContentTableView/VLITextField.h"
#include "Platform/KeyValueObserving.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class VLMCompletionDataSource;
class VLMXMLDataStore;

namespace velloc {

class VLICompletionTextField;

// Posted when a person picks a match (object: the field; the value under
// VLICompletionTextFieldMatchValueKey, the null value for None).
inline const QString VLICompletionTextFieldDidSelectMatchValueNotification =
    QStringLiteral("VLICompletionTextFieldDidSelectMatchValue");
inline const QString VLICompletionTextFieldMatchValueKey = QStringLiteral("VLICompletionTextFieldMatchValue");

class VLICompletionTextFieldDelegate {
public:
    virtual ~VLICompletionTextFieldDelegate() = default;
    // The value the field stands for now (its object before the edit).
    virtual QVariant completionTextFieldObjectValue(VLICompletionTextField*) { return {}; }
    // A match was picked from the list (the null value for None).
    virtual void completionTextFieldDidSelectMatchValue(VLICompletionTextField*, const QVariant& /*value*/) {}
    // The database to complete from, when the field has none of its own.
    virtual VLMXMLDataStore* completionTextFieldDataStore(VLICompletionTextField*) { return nullptr; }
};

class VLICompletionTextField : public VLIInteriorDrawingTextField, public VLICompletionListClient {
    Q_OBJECT
public:
    explicit VLICompletionTextField(QWidget* parent = nullptr);
    ~VLICompletionTextField() override;

    VLICompletionTextFieldDelegate* completionDelegate() const { return completionDelegate_; }
    void setCompletionDelegate(VLICompletionTextFieldDelegate* delegate) { completionDelegate_ = delegate; }

    // ---- what is completed ----
    // Model entity names ("ProjectInfo", "Context", "Folder"), in offering order.
    const QStringList& entityNames() const { return entityNames_; }
    void setEntityNames(const QStringList& names);
    // Objects the list leaves out (a tag already on the action).
    const QList<platform::KeyValueObservable*>& excludedObjects() const { return excludedObjects_; }
    void setExcludedObjects(const QList<platform::KeyValueObservable*>& objects);
    // The database: set here, or asked of the provider, then of the delegate.
    void setDataStore(VLMXMLDataStore* store);
    void setDataStoreProvider(std::function<VLMXMLDataStore*()> provider);
    VLMXMLDataStore* dataStore() const;
    // A field that may also stand for no object, listed first as `title`.
    bool offersNoneValue() const { return offersNoneValue_; }
    void setOffersNoneValue(bool offers, const QString& title = {});
    QString noneValueTitle() const { return noneTitle_; }
    // Whether the field may make a new object from the typed text (a tag
    // editor may; the project field may not).
    bool allowsCreatingItems() const { return allowsCreatingItems_; }
    void setAllowsCreatingItems(bool allows) { allowsCreatingItems_ = allows; }
    bool canCreateItemInEntities() const;

    // True when a data source is set or can be made (entity names and a database).
    bool canComplete() const;
    // The source of the matches, made on demand (its filter is what the list shows).
    VLMCompletionDataSource* completionDataSource() const;
    void setCompletionDataSource(std::unique_ptr<VLMCompletionDataSource> source);

    // ---- the list ----
    void showCompletionList();
    void hideCompletionList();
    bool isCompletionListVisible() const;
    // Brings the list up to date with the typed text (shown while editing).
    void updateCompletionList();

    // ---- values ----
    // The object the string names (see above); nothing when it names none.
    // A match picked from the list during this edit stays the value of its
    // text until the text changes (two projects may share a name).
    std::optional<QVariant> objectValueForString(const QString& string) const;
    // Takes a picked value: the text becomes its name, the delegate is told
    // and the notification posted.
    void didSelectObject(const QVariant& value);
    // The display name of a value in this field (a named object's name, the None title).
    QString stringForObjectValue(const QVariant& value) const;

    // ---- look ----
    bool showsDropDownIndicatorWhenEditing() const { return showsIndicatorWhenEditing_; }
    void setShowsDropDownIndicatorWhenEditing(bool shows);
    bool isDropDownIndicatorVisible() const;
    // The indicator's rectangle in the field (empty when not shown).
    // The indicator's room is part of the text margins, so sizeHint counts it.
    QRect dropDownIndicatorRect() const;

signals:
    void completionListVisibilityChanged(bool visible);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // VLICompletionListClient
    QWidget* completionListAnchorWidget() override { return this; }
    VLMCompletionDataSource* completionListDataSource() override { return completionDataSource(); }
    QString completionListNoneTitle() const override { return offersNoneValue_ ? noneTitle_ : QString(); }
    void completionListDidPickValue(const QVariant& value) override;
    void completionListSessionDidEnd() override { emit completionListVisibilityChanged(false); }
    void textWasEdited();
    void editingStatusChanged(bool editing);
    // Takes the list's chosen row, if any; true when a value was taken.
    bool acceptChosenCompletion();
    void invalidateDataSource();
    void updateIndicatorMargins(bool shown);

    VLICompletionTextFieldDelegate* completionDelegate_ = nullptr;
    QStringList entityNames_;
    QList<platform::KeyValueObservable*> excludedObjects_;
    VLMXMLDataStore* store_ = nullptr;
    std::function<VLMXMLDataStore*()> storeProvider_;
    mutable std::unique_ptr<VLMCompletionDataSource> dataSource_;
    mutable VLMXMLDataStore* dataSourceStore_ = nullptr;
    QString noneTitle_;
    bool offersNoneValue_ = false;
    bool allowsCreatingItems_ = false;
    bool showsIndicatorWhenEditing_ = true;
    std::optional<QVariant> pickedValue_;
    QString pickedText_;
};

// The value the field commits when its editing ends: its object for the
// text, or nothing.
std::optional<QVariant> VLICompletionTextFieldObjectValueBeingCommitted(const VLICompletionTextField* field);

} // namespace velloc
