#pragma once
// A scroll view: a document view scrolled inside a clip area, with the
// live-scroll notifications (a drag of a scroller starts and ends) and the
// bounds-changed notification of the visible area.

#include <QScrollArea>

namespace platform {

inline const QString ScrollViewWillStartLiveScrollNotification = QStringLiteral("NSScrollViewWillStartLiveScrollNotification");
inline const QString ScrollViewDidEndLiveScrollNotification = QStringLiteral("NSScrollViewDidEndLiveScrollNotification");
inline const QString ViewBoundsDidChangeNotification = QStringLiteral("NSViewBoundsDidChangeNotification");

class ScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);

    QWidget* documentView() const { return widget(); }
    void setDocumentView(QWidget* view); // takes it
    // The visible part of the document view, in its coordinates.
    QRect documentVisibleRect() const;
    void scrollToPoint(const QPoint& point);
    bool hasVerticalScroller() const { return verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff; }
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const { return horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff; }
    void setHasHorizontalScroller(bool has);
    QMargins contentInsets() const { return viewportMargins(); }
    void setContentInsets(const QMargins& insets) { setViewportMargins(insets); }
    bool isLiveScrolling() const { return liveScrolling_; }

private:
    bool liveScrolling_ = false;
};

} // namespace platform
