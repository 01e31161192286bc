/*
 * Tests free functions that walk widget trees: ancestry, searching by predicate, filling a parent,
 * and the defaults for mouse tracking and field editor colours. Upward walks follow the parents,
 * and the ancestry check ends at a platform window's content view. Downward results depend on the
 * order in which children were created. Views that implement a client interface can replace the
 * defaults, which the last test shows with a row that answers only some of the questions.
 */
#include "App/Extensions/VLIViewExtensions.h"
#include "MessageCapture.h"
#include "PlatformUI/Window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace velloc {
namespace {

// window → content → panel → { label, row → button }
struct ViewTree {
    ViewTree()
    {
        content = new QWidget;
        window.setContentView(content);
        panel = new QWidget(content);
        // The label is made before the row on purpose: Qt keeps children in order of creation, and
        // the depth-first test expects that order.
        label = new QLabel(QStringLiteral("Due"), panel);
        row = new QWidget(panel);
        button = new QPushButton(QStringLiteral("Edit"), row);
    }
    platform::Window window;
    QWidget* content;
    QWidget* panel;
    QLabel* label;
    QWidget* row;
    QPushButton* button;
};

TEST(ViewExtensions, IsSubviewOfViewStopsAtTheWindowsContentView)
{
    ViewTree tree;
    // A view counts as its own subview, and a null ancestor gives false. From the button the walk
    // goes over row and panel to content and stops there, so the window is not found although Qt's
    // own parent chain would lead to it.
    const struct {
        const QWidget* view;
        const QWidget* ancestor;
        bool expected;
    } cases[] = {
        {tree.button, tree.row, true},
        {tree.button, tree.panel, true},
        {tree.button, tree.content, true}, // the content view counts
        {tree.button, &tree.window, false}, // what is above it does not
        {tree.content, &tree.window, false},
        {tree.button, tree.button, true},
        {tree.label, tree.row, false},
        {tree.panel, tree.button, false},
        {tree.button, nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSubviewOfView(c.view, c.ancestor), c.expected)
            << c.view->metaObject()->className() << " in " << (c.ancestor ? c.ancestor->metaObject()->className() : "none");

    // Outside a platform window the walk goes to the top.
    QWidget top;
    QWidget* child = new QWidget(new QWidget(&top));
    EXPECT_TRUE(isSubviewOfView(child, &top));
}

TEST(ViewExtensions, SubviewsMatchingPredicateGoDepthFirst)
{
    ViewTree tree;
    auto* second = new QPushButton(QStringLiteral("Later"), tree.panel);
    // The lambda returns a pointer, which serves as the predicate's answer: null means no match.
    const QList<QWidget*> buttons = subviewsMatchingPredicate(tree.content, [](QWidget* w) { return qobject_cast<QPushButton*>(w); });
    // The button comes first although it lies deeper than second: row was created earlier, and its
    // whole subtree is visited before the next sibling.
    EXPECT_EQ(buttons, (QList<QWidget*>{tree.button, second}));
    // A view whose only match is a grandchild; the view itself is never tested.
    EXPECT_EQ(subviewsMatchingPredicate(tree.panel, [&](QWidget* w) { return w == tree.button || w == tree.panel; }),
              QList<QWidget*>{tree.button});
    // A predicate that accepts everything shows the full order, each parent before its children,
    // with content itself left out.
    EXPECT_EQ(subviewsMatchingPredicate(tree.content, [](QWidget*) { return true; }),
              (QList<QWidget*>{tree.panel, tree.label, tree.row, tree.button, second}));
}

TEST(ViewExtensions, HuggingSubviewsFillTheirParent)
{
    QWidget parent;
    auto* first = new QWidget(&parent);
    auto* second = new QWidget(&parent);
    addHuggingConstraintsForSubview(&parent, first);
    // The second subview must not push the first aside. Both are to cover the whole parent, unlike
    // the items of a box layout.
    addHuggingConstraintsForSubview(&parent, second);
    parent.resize(120, 80);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 120, 80));
    EXPECT_EQ(second->geometry(), QRect(0, 0, 120, 80));
    parent.resize(60, 30);
    // The layout may react to the new size only through events, so they are processed before the
    // geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(first->geometry(), QRect(0, 0, 60, 30));

    // A view laid out otherwise is left as it is.
    QWidget other;
    auto* layout = new QHBoxLayout(&other);
    auto* third = new QWidget(&other);
    test::MessageCapture capture;
    // The parent already has a box layout. The subview must not be added to it, hence the index of
    // -1, and the refusal is reported as a message.
    addHuggingConstraintsForSubview(&other, third);
    EXPECT_EQ(layout->indexOf(third), -1);
    EXPECT_TRUE(capture.contains(QStringLiteral("NOTREACHED")));
}

// An empty optional means that the row gives no answer and the default applies, so a test can
// switch an answer on by filling the member. The background colour is not overridden at all.
struct TrackedRow : QWidget, VLIMouseTrackerClient, VLIFieldEditorColorsClient {
    using QWidget::QWidget;
    bool wantsMouseTrackerMessages() const override { return true; }
    void mouseTrackerDidEnter() override { ++entered; }
    std::optional<QList<QWidget*>> subviewsForMouseTracking() const override { return tracked; }
    std::optional<QColor> fieldEditorTextColor() const override { return textColor; }
    int entered = 0;
    std::optional<QList<QWidget*>> tracked;
    std::optional<QColor> textColor;
};

TEST(ViewExtensions, ViewsAnswerTheTrackingAndFieldEditorDefaultsUnlessTheyOverride)
{
    TrackedRow row;
    auto* cell = new QWidget(&row);
    auto* field = new QWidget(cell);
    auto* badge = new QWidget(&row);

    EXPECT_FALSE(wantsMouseTrackerMessages(cell));
    EXPECT_EQ(mouseTrackerBoundsChecker(cell), nullptr);
    // The default is the direct children only: the row yields cell and badge below, without the
    // field inside the cell.
    EXPECT_EQ(subviewsForMouseTracking(cell), QList<QWidget*>{field});
    mouseTrackerDidEnter(cell); // nothing to do
    EXPECT_TRUE(wantsMouseTrackerMessages(&row));
    EXPECT_EQ(subviewsForMouseTracking(&row), (QList<QWidget*>{cell, badge}));
    row.tracked = QList<QWidget*>{badge};
    EXPECT_EQ(subviewsForMouseTracking(&row), QList<QWidget*>{badge});
    mouseTrackerDidEnter(&row);
    // Exactly 1: the earlier call for the cell did not pass up to the row.
    EXPECT_EQ(row.entered, 1);

    // Field editor colours come from the nearest view up the tree that answers.
    EXPECT_FALSE(fieldEditorTextColor(field).isValid());
    row.textColor = QColor(Qt::darkBlue);
    // The field and the cell give no answer, so the search reaches the row two levels up. The
    // background stays invalid, since the two colours are looked up separately.
    EXPECT_EQ(fieldEditorTextColor(field), QColor(Qt::darkBlue));
    EXPECT_FALSE(fieldEditorBackgroundColor(field).isValid());
    QWidget loose;
    EXPECT_FALSE(fieldEditorTextColor(&loose).isValid());
}

} // namespace
} // namespace velloc
