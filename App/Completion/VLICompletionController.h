#pragma once
// The one completion list of the application: a small frameless window under
// the completion field being edited, listing that field's matches (an
// optional None row first) with the matched characters emphasised. It never
// takes the keyboard focus: the field keeps editing and moves the choice
// with Down and Up; a click on a row picks it. Colours come from the
// palette of the field's window, so the list follows light and dark.
//
// One field at a time has the list (a session); beginning a session for
// another field ends the previous one.
//
// Main thread only.

#include "VellocModel/Fetching/VLMCompletionMatching.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class QListView;
class QStandardItemModel;
class QWidget;
class VLMCompletionDataSource;

namespace velloc {

// What the list needs of the field it completes (VLICompletionTextField is one).
class VLICompletionListClient {
public:
    virtual ~VLICompletionListClient() = default;
    // The field: the list sits under it and takes its window's colours.
    virtual QWidget* completionListAnchorWidget() = 0;
    // The matches to list, filtered by what is typed; none: nothing to list.
    virtual VLMCompletionDataSource* completionListDataSource() = 0;
    // The None row's title; empty: the list has no None row.
    virtual QString completionListNoneTitle() const = 0;
    // A row was clicked (the null value for None).
    virtual void completionListDidPickValue(const QVariant& value) = 0;
    // The list went to another field or was closed from outside.
    virtual void completionListSessionDidEnd() {}
};

class VLICompletionController : public QObject {
    Q_OBJECT
public:
    static VLICompletionController* sharedController();
    ~VLICompletionController() override;

    // ---- sessions ----
    void beginCompletionSessionForField(VLICompletionListClient* field);
    void endCompletionSessionForField(VLICompletionListClient* field);
    VLICompletionListClient* currentField() const;
    bool isListVisibleForField(const VLICompletionListClient* field) const;
    // Reads the field's matches again (the typed text changed).
    void reloadMatches();

    // ---- rows ----
    // One row of the list: its value (the null value for None), its text and
    // the characters of the text that matched.
    struct Row {
        QVariant value;
        QString text;
        QList<VLMCompletionMatchRange> matchedRanges;
        bool isNone = false;
    };
    const std::vector<Row>& rows() const { return rows_; }
    int rowCount() const { return int(rows_.size()); }
    // The chosen row (-1: none).
    int chosenRow() const { return chosen_; }
    void setChosenRow(int row);
    // Down and Up: the next or previous row, stopping at the ends.
    void moveChoice(int delta);
    // The chosen row's value, when a row is chosen.
    std::optional<QVariant> chosenValue() const;
    // The texts the list shows, in order (tests and accessibility).
    QStringList displayedTexts() const;
    // The list's window (none before the first session).
    QWidget* listWindow() const;
    QListView* listView() const { return list_; }

    static constexpr int MaximumVisibleRows = 8;

private:
    VLICompletionController();
    void ensureWindow();
    void rebuildModel();
    void placeWindow();
    void applyPalette();
    void rowClicked(int row);
    void fieldGone();

    VLICompletionListClient* field_ = nullptr;
    QPointer<QWidget> anchor_;
    QPointer<QWidget> window_;
    QListView* list_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    std::vector<Row> rows_;
    int chosen_ = -1;
    QMetaObject::Connection fieldDestroyed_;
};

} // namespace velloc
