/*
 * Runs one shared popup that lists completion matches for the text field holding the session.
 * Beginning a session ends another field's, builds the window on first use, reads the rows from
 * the field's data source, and then styles, places and shows the window. rows_ and chosen_ are the
 * real state; the item model is rebuilt from them, so a row number means the same in both. The
 * field is a plain pointer, so it is used only while anchor_, a guarded pointer to its widget, is
 * still set.
 */
#include "App/Completion/VLICompletionController.h"

#include "App/Tr.h"
#include "VellocModel/Fetching/VLMCompletionDataSource.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWindow>

namespace velloc {

namespace {

// These roles carry what rebuildModel knows about a row to the delegate's paint; Qt leaves roles
// from UserRole upwards to the application.
constexpr int MatchedRangesRole = Qt::UserRole + 1;
constexpr int IsNoneRole = Qt::UserRole + 2;
constexpr int MinimumListWidth = 220;

// Draws a row's text with the characters that matched in bold, in the
// palette's colours (highlighted text on the chosen row).
class CompletionRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Rows with room around the text, however small the field's font.
    static int rowHeightForFont(const QFont& font) { return QFontMetrics(font).height() + 8; }
    // Uses the same minimum height as placeWindow, so the window's height and its rows agree. A
    // font 17 pixels high gives rows of at least 25.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), rowHeightForFont(option.font)));
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text emptied, the style paints only the row's background and selection; the
        // text is drawn by hand below, because it needs two weights in one line.
        opt.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const bool chosen = opt.state & QStyle::State_Selected;
        QColor color = opt.palette.color(chosen ? QPalette::HighlightedText : QPalette::Text);
        // The None row is dimmed, except when chosen, where the highlight needs its own text
        // colour to stay readable.
        if (index.data(IsNoneRole).toBool() && !chosen)
            color = opt.palette.color(QPalette::PlaceholderText);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(4, 0, -4, 0);
        QFont plain = opt.font;
        QFont bold = plain;
        bold.setBold(true);
        const auto ranges = index.data(MatchedRangesRole).value<QList<VLMCompletionMatchRange>>();

        painter->save();
        painter->setPen(color);
        painter->setClipRect(textRect);
        double x = textRect.left();
        // Centres the text by its ascent and descent. In a row 24 high starting at 0, with ascent
        // 12 and descent 4, the baseline is 16: the text spans 4 to 20, with 4 left on both sides.
        const double baseline = textRect.top() + (textRect.height() + QFontMetricsF(plain).ascent() - QFontMetricsF(plain).descent()) / 2.0;
        qsizetype at = 0;
        auto drawRun = [&](qsizetype from, qsizetype length, const QFont& font) {
            if (length <= 0)
                return;
            const QString run = text.mid(from, length);
            painter->setFont(font);
            painter->drawText(QPointF(x, baseline), run);
            // Advanced by the width in the run's own font, since bold and plain letters differ in
            // width.
            x += QFontMetricsF(font).horizontalAdvance(run);
        };
        // Ranges are expected in ascending order; one that starts before the end of the last drawn
        // range, or past the text, is skipped. For "Buy milk" with a range at 4 of length 2, the
        // runs are "Buy " plain, "mi" bold and "lk" plain.
        for (const VLMCompletionMatchRange& range : ranges) {
            if (range.location < at || range.location >= text.size())
                continue;
            drawRun(at, range.location - at, plain);
            drawRun(range.location, std::min(range.length, text.size() - range.location), bold);
            at = range.location + range.length;
        }
        drawRun(at, text.size() - at, plain);
        painter->restore();
    }
};

// The list's window: never active, never focused, so the field keeps editing.
class CompletionListWindow : public QWidget {
public:
    CompletionListWindow()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("VLICompletionList"));
    }
};

} // namespace

VLICompletionController* VLICompletionController::sharedController()
{
    // Made on first use and held by a plain pointer, so it is not destroyed with the static
    // objects at exit and a field destroyed late can still ask for it.
    static VLICompletionController* shared = new VLICompletionController;
    return shared;
}

VLICompletionController::VLICompletionController() = default;

VLICompletionController::~VLICompletionController()
{
    // The window has no parent, so it is deleted here; the list, its delegate and its model are
    // descendants and go with it.
    delete window_.data();
}

VLICompletionListClient* VLICompletionController::currentField() const { return anchor_ ? field_ : nullptr; }

QWidget* VLICompletionController::listWindow() const { return window_; }

void VLICompletionController::ensureWindow()
{
    if (window_)
        return;
    auto* window = new CompletionListWindow;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(1, 1, 1, 1);
    list_ = new QListView(window);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row for all of them, which holds because the rows share one font.
    // placeWindow also measures only the first row.
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setItemDelegate(new CompletionRowDelegate(list_));
    // The window is as tall as its rows: one match, one row (a list view's
    // own minimum would keep room for several).
    list_->setMinimumSize(1, 1);
    list_->setMouseTracking(true);
    list_->setAccessibleName(Tr::tr("Completions"));
    model_ = new QStandardItemModel(list_);
    list_->setModel(model_);
    layout->addWidget(list_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { rowClicked(index.row()); });
    window_ = window;
}

bool VLICompletionController::isListVisibleForField(const VLICompletionListClient* field) const
{
    return field && field_ == field && anchor_ && window_ && window_->isVisible();
}

void VLICompletionController::beginCompletionSessionForField(VLICompletionListClient* field)
{
    QWidget* anchor = field ? field->completionListAnchorWidget() : nullptr;
    if (!anchor)
        return;
    if (field_ && field_ != field) {
        // Noted before the session ends, because ending it clears field_. The previous field is
        // told only if its widget still exists, and only after its session is over, so it may
        // query the controller from the callback.
        VLICompletionListClient* previous = anchor_ ? field_ : nullptr;
        endCompletionSessionForField(field_);
        if (previous)
            previous->completionListSessionDidEnd();
    }
    ensureWindow();
    if (field_ != field || anchor_ != anchor) {
        field_ = field;
        anchor_ = anchor;
        // The old connection must go first, or the earlier field's destruction would later wipe
        // the new field's session.
        disconnect(fieldDestroyed_);
        fieldDestroyed_ = connect(anchor, &QObject::destroyed, this, [this] { fieldGone(); });
    }
    // Also runs when the same field begins again, so a repeated call refreshes the list.
    reloadMatches();
    applyPalette();
    // Tied to the field's window, so the desktop places and stacks it with that window.
    if (QWindow* parent = anchor->window()->windowHandle()) {
        // Asking for the id makes Qt create the native window; before that windowHandle() may be
        // null and there would be nothing to attach to the parent.
        window_->winId();
        if (QWindow* own = window_->windowHandle(); own && own->transientParent() != parent)
            own->setTransientParent(parent);
    }
    // Comes after applyPalette, because the height is worked out from the font copied there.
    placeWindow();
    window_->show();
    window_->raise();
}

void VLICompletionController::endCompletionSessionForField(VLICompletionListClient* field)
{
    // Only the holder can end the session; a late call from a field that has already lost the list
    // must not close it for the new one.
    if (!field || field_ != field)
        return;
    disconnect(fieldDestroyed_);
    field_ = nullptr;
    anchor_ = nullptr;
    rows_.clear();
    chosen_ = -1;
    if (window_) {
        window_->hide();
        model_->clear();
    }
}

// Runs while the anchor widget is being destroyed, so it calls nothing on the field. The model
// keeps its old items in the hidden window until the next session rebuilds it.
void VLICompletionController::fieldGone()
{
    field_ = nullptr;
    anchor_ = nullptr;
    rows_.clear();
    chosen_ = -1;
    if (window_)
        window_->hide();
}

void VLICompletionController::reloadMatches()
{
    rows_.clear();
    chosen_ = -1;
    if (!field_ || !anchor_) {
        rebuildModel();
        return;
    }
    VLMCompletionDataSource* source = field_->completionListDataSource();
    const QString filter = source ? source->filterString().trimmed() : QString();
    if (const QString title = field_->completionListNoneTitle(); !title.isEmpty()) {
        // None is offered while the typed text could still become its title. With the title
        // "None", typing "no" keeps the row and emphasises two letters; typing "ne" drops it.
        if (filter.isEmpty() || title.startsWith(filter, Qt::CaseInsensitive)) {
            // The value stays a default, invalid QVariant, which is how None is passed on.
            Row none;
            none.text = title;
            none.isNone = true;
            if (!filter.isEmpty())
                none.matchedRanges = {{0, filter.size()}};
            rows_.push_back(std::move(none));
        }
    }
    if (source) {
        for (const VLMCompletionMatch& match : source->completionMatches()) {
            Row row;
            row.value = platform::keyValueObjectVariant(match.object);
            row.text = match.string;
            row.matchedRanges = match.matchedRanges;
            rows_.push_back(std::move(row));
        }
    }
    // What was typed picks the best match, so Return takes it; an empty
    // field picks nothing until the person moves in the list.
    if (!filter.isEmpty()) {
        // Takes the first row that is not None, relying on the source to list its best match
        // first. With the rows None and "Notes" and the filter "no", row 1 is chosen.
        for (int i = 0; i < rowCount(); ++i) {
            if (!rows_[size_t(i)].isNone) {
                chosen_ = i;
                break;
            }
        }
        // None is the only row left, so it becomes the choice.
        if (chosen_ < 0 && !rows_.empty())
            chosen_ = 0;
    }
    rebuildModel();
    // The number of rows may have changed, and with it the height; a hidden window is placed when
    // its session begins.
    if (window_ && window_->isVisible())
        placeWindow();
}

void VLICompletionController::rebuildModel()
{
    if (!model_)
        return;
    model_->clear();
    for (const Row& row : rows_) {
        auto* item = new QStandardItem(row.text);
        item->setData(QVariant::fromValue(row.matchedRanges), MatchedRangesRole);
        item->setData(row.isNone, IsNoneRole);
        item->setEditable(false);
        model_->appendRow(item);
    }
    // Clearing the model also dropped the view's selection, so the choice is applied again.
    setChosenRow(chosen_);
}

void VLICompletionController::setChosenRow(int row)
{
    // A row out of range means no choice, not the nearest row: with three rows, 3 becomes -1.
    // moveChoice clamps before it calls here.
    chosen_ = row >= 0 && row < rowCount() ? row : -1;
    if (!list_)
        return;
    if (chosen_ < 0) {
        list_->clearSelection();
        list_->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex index = model_->index(chosen_, 0);
    list_->setCurrentIndex(index);
    list_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    list_->scrollTo(index);
}

void VLICompletionController::moveChoice(int delta)
{
    if (rows_.empty())
        return;
    // With nothing chosen, Down starts at the first row and Up at the last. On the last of three
    // rows, Down gives 3, which is clamped back to 2.
    int next = chosen_ < 0 ? (delta > 0 ? 0 : rowCount() - 1) : chosen_ + delta;
    next = std::clamp(next, 0, rowCount() - 1);
    setChosenRow(next);
}

// An empty optional means that no row is chosen; a filled one holding an invalid QVariant means
// that None is chosen. Callers must keep the two apart.
std::optional<QVariant> VLICompletionController::chosenValue() const
{
    if (chosen_ < 0 || chosen_ >= rowCount())
        return std::nullopt;
    return rows_[size_t(chosen_)].value;
}

QStringList VLICompletionController::displayedTexts() const
{
    QStringList texts;
    for (const Row& row : rows_)
        texts.append(row.text);
    return texts;
}

void VLICompletionController::rowClicked(int row)
{
    if (!field_ || !anchor_ || row < 0 || row >= rowCount())
        return;
    field_->completionListDidPickValue(rows_[size_t(row)].value);
}

void VLICompletionController::applyPalette()
{
    if (!anchor_ || !window_)
        return;
    // The field's window's palette: light or dark as the window is.
    const QPalette palette = anchor_->window()->palette();
    // The window shows only as the list's one-pixel border.
    QPalette border = palette;
    border.setColor(QPalette::Window, palette.color(QPalette::Mid));
    window_->setPalette(border);
    window_->setAutoFillBackground(true);
    list_->setPalette(palette);
    list_->setFont(anchor_->font());
}

void VLICompletionController::placeWindow()
{
    if (!anchor_ || !window_)
        return;
    QWidget* field = anchor_;
    // An empty model has no first row and the view reports -1, so the height from the font takes
    // over.
    const int rowHeight = std::max(list_->sizeHintForRow(0), CompletionRowDelegate::rowHeightForFont(list_->font()));
    // An empty list still takes one row's height, and twelve matches show eight rows while the
    // rest scroll.
    const int shownRows = std::clamp(rowCount(), 1, MaximumVisibleRows);
    // The 2 is the layout's one-pixel margin above and below. Three rows of 25 with a frameless
    // list make a window 77 high.
    const int frame = 2 + 2 * list_->frameWidth();
    QSize size(std::max(MinimumListWidth, field->width()), shownRows * rowHeight + frame);
    QPoint at = field->mapToGlobal(QPoint(0, field->height()));
    if (QScreen* screen = field->screen()) {
        const QRect available = screen->availableGeometry();
        // Above the field when there is no room under it.
        if (at.y() + size.height() > available.bottom() && field->mapToGlobal(QPoint(0, 0)).y() - size.height() >= available.top())
            at.setY(field->mapToGlobal(QPoint(0, 0)).y() - size.height());
        // Shifts the window left to fit, but not past the screen's left edge. With right edge
        // 1919, a list 220 wide at 1800 moves to 1699.
        if (at.x() + size.width() > available.right())
            at.setX(std::max(available.left(), available.right() - size.width()));
    }
    window_->setGeometry(QRect(at, size));
}

} // namespace velloc
