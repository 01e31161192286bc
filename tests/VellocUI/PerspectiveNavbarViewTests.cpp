// The perspective bar as a person uses it: the favourite perspectives of the
// database, clicked and reached by the keyboard, named for assistive tools.

#include "VellocUI/PerspectiveNavbarView.h"

#include "Platform/UndoManager.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Drives the perspective bar with clicks, key presses and preference changes, and checks its
// buttons, what assistive tools are told and what reaches the delegate. The bar gets its buttons
// either from a perspectives controller over an editing context or from three fixed items. The
// delegate records switches and reentries apart, so a selection pushed by code can be told from
// one made by a click or key. Focus and selection are followed separately, because moving one must
// not move the other. Each test begins by restoring the two preferences, which outlive a single
// test.
struct Delegate : PerspectiveNavbarViewDelegate {
    // Kept as a list in the order of the calls, so a repeated or stray switch shows as an extra
    // entry.
    QStringList selected;
    int reentered = 0;
    void perspectiveNavbarViewDidSelectPerspective(PerspectiveNavbarView*, const QString& identifier) override { selected << identifier; }
    void perspectiveNavbarViewDidReenterCurrentPerspective(PerspectiveNavbarView*) override { ++reentered; }
};

// Favourites and the titles preference are the person's: each test starts from the defaults.
struct PreferencesReset {
    // Resetting at both ends clears what an earlier test left and what this one changed, even when
    // an ASSERT returns early. Each test declares it first, so it is destroyed last, after the
    // bar.
    PreferencesReset() { reset(); }
    ~PreferencesReset() { reset(); }
    static void reset()
    {
        VLMPerspectivesController::favoritesPreference()->restoreDefaultValue();
        PerspectiveNavbarView::showTitleObservablePreference()->restoreDefaultValue();
    }
};

// Keeps the bar's button order, so one comparison checks both which buttons there are and their
// sequence.
QStringList identifiers(const PerspectiveNavbarView& bar)
{
    QStringList out;
    for (PerspectiveNavbarButton* button : bar.buttons())
        out << button->identifier();
    return out;
}

// Asks through Qt's accessibility interface, the way a screen reader would. Without an interface
// it gives an empty string, so a comparison with a real name fails instead of a null pointer being
// used.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
    return interface ? interface->text(QAccessible::Name) : QString();
}

// False means unchecked or no interface at all. The click test first gets true from the Inbox
// button, so its later false does mean unchecked.
bool accessibleChecked(QWidget* widget)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
    return interface && interface->state().checked;
}

// The order matters to the keyboard test: Projects in the middle has a neighbour on either side,
// and Inbox and Errands are the ends where the arrows must stop.
QList<PerspectiveNavbarView::Item> threeItems()
{
    return {{VLMSidebarTabIdentifierInbox, QStringLiteral("Inbox"), QStringLiteral("inbox"), false},
            {VLMSidebarTabIdentifierProjects, QStringLiteral("Projects"), QStringLiteral("projects"), false},
            {QStringLiteral("errands-id"), QStringLiteral("Errands"), QString(), true}};
}

TEST(PerspectiveNavbarView, ShowsTheFavouritesOfTheDatabaseInItsOrderAndFollowsThem)
{
    PreferencesReset reset;
    // Locals are destroyed in reverse, so the undo manager outlives the context that holds its
    // address, and the list outlives the bar that shows it.
    platform::UndoManager undo;
    VLMEditingContext context;
    context.setUndoManager(&undo);
    VLMPerspectivesController list(&context);
    PerspectiveNavbarView bar;
    bar.setPerspectivesController(&list);

    const QStringList defaults{VLMSidebarTabIdentifierInbox,    VLMSidebarTabIdentifierProjects,     VLMSidebarTabIdentifierTags,
                               VLMSidebarTabIdentifierForecast, VLMSidebarTabIdentifierFlaggedItems, VLMSidebarTabIdentifierReview};
    EXPECT_EQ(identifiers(bar), defaults) << "the default favourites, in the list's order (Nearby is no favourite)";
    EXPECT_EQ(accessibleName(&bar), QStringLiteral("Perspectives"));
    PerspectiveNavbarButton* tags = bar.buttonForIdentifier(VLMSidebarTabIdentifierTags);
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->toolTip(), QStringLiteral("Tags"));
    EXPECT_EQ(accessibleName(tags), QStringLiteral("Tags"));
    EXPECT_EQ(tags->iconName(), QStringLiteral("tags"));

    // A custom perspective made a favourite appears after the tabs, and follows its name.
    auto* errands = static_cast<VLMPerspective*>(context.insertNewObjectForEntityForName(VLMPerspectiveEntityName));
    errands->setName(QStringLiteral("Errands"));
    // The context deals with the new object and its name before the list is asked to make it a
    // favourite.
    context.processPendingChanges();
    ASSERT_TRUE(list.setFavoritePerspective(errands->persistentIdentifier(), true));
    EXPECT_EQ(identifiers(bar), defaults + QStringList{errands->persistentIdentifier()});
    PerspectiveNavbarButton* custom = bar.buttonForIdentifier(errands->persistentIdentifier());
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->isCustom());
    EXPECT_EQ(accessibleName(custom), QStringLiteral("Errands"));
    errands->setName(QStringLiteral("Shopping"));
    context.processPendingChanges();
    // The button is looked up again instead of reusing the earlier pointer, so the test holds
    // whether the bar renames its button or builds a new one.
    EXPECT_EQ(accessibleName(bar.buttonForIdentifier(errands->persistentIdentifier())), QStringLiteral("Shopping"));
    EXPECT_EQ(bar.buttonForIdentifier(errands->persistentIdentifier())->toolTip(), QStringLiteral("Shopping"));

    // A favourite given up leaves the bar.
    ASSERT_TRUE(list.setFavoritePerspective(VLMSidebarTabIdentifierTags, false));
    EXPECT_FALSE(bar.buttonForIdentifier(VLMSidebarTabIdentifierTags));
    // Six defaults plus Errands less Tags makes six again, so the count matches though the members
    // differ.
    EXPECT_EQ(bar.buttons().size(), defaults.size());

    bar.setPerspectivesController(nullptr);
    EXPECT_TRUE(bar.buttons().isEmpty()) << "no list, no buttons";
}

// One bar goes through a push from code, a click on another button, a click on the same button and
// an unknown identifier. After the first three steps the delegate has 0, 1 and 1 switches, and the
// last click is its one reentry.
TEST(PerspectiveNavbarView, ClickingAnotherPerspectiveSelectsItAndAsksTheDelegateClickingTheSelectedOneReentersIt)
{
    PreferencesReset reset;
    Delegate delegate;
    PerspectiveNavbarView bar;
    bar.setDelegate(&delegate);
    bar.setItems(threeItems());
    bar.resize(82, 400);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.setSelectedPerspectiveIdentifier(VLMSidebarTabIdentifierInbox);
    EXPECT_TRUE(delegate.selected.isEmpty()) << "the window's own push is no click";
    EXPECT_TRUE(accessibleChecked(bar.buttonForIdentifier(VLMSidebarTabIdentifierInbox)));

    QTest::mouseClick(bar.buttonForIdentifier(VLMSidebarTabIdentifierProjects), Qt::LeftButton);
    EXPECT_EQ(delegate.selected, QStringList{VLMSidebarTabIdentifierProjects});
    EXPECT_EQ(bar.selectedPerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
    EXPECT_TRUE(bar.buttonForIdentifier(VLMSidebarTabIdentifierProjects)->isChecked());
    EXPECT_FALSE(bar.buttonForIdentifier(VLMSidebarTabIdentifierInbox)->isChecked());
    EXPECT_FALSE(accessibleChecked(bar.buttonForIdentifier(VLMSidebarTabIdentifierInbox)));

    QTest::mouseClick(bar.buttonForIdentifier(VLMSidebarTabIdentifierProjects), Qt::LeftButton);
    EXPECT_EQ(delegate.reentered, 1);
    EXPECT_EQ(delegate.selected.size(), 1) << "no second switch";
    EXPECT_TRUE(bar.buttonForIdentifier(VLMSidebarTabIdentifierProjects)->isChecked()) << "a click never unselects";

    // A selection outside the bar's perspectives highlights none.
    bar.setSelectedPerspectiveIdentifier(QStringLiteral("not-a-favourite"));
    // Projects was checked until now, so this also shows that an unknown identifier clears the old
    // highlight.
    for (PerspectiveNavbarButton* button : bar.buttons())
        EXPECT_FALSE(button->isChecked()) << button->identifier().toStdString();
}

TEST(PerspectiveNavbarView, TheKeyboardReachesTheBarMovesWithoutWrappingAndActivates)
{
    PreferencesReset reset;
    Delegate delegate;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Created before the bar, since Qt's default tab order follows creation: Tab leads from the
    // field into the bar and Backtab leads back.
    auto* field = new QLineEdit(&window);
    auto* bar = new PerspectiveNavbarView(&window);
    layout->addWidget(field);
    layout->addWidget(bar);
    bar->setDelegate(&delegate);
    bar->setItems(threeItems());
    bar->setSelectedPerspectiveIdentifier(VLMSidebarTabIdentifierProjects);
    window.show();
    window.activateWindow();
    // Without an active window there is no focus widget to send the keys to, so the test stops
    // here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // One stop of the focus chain, and it is the selected perspective.
    int stops = 0;
    for (PerspectiveNavbarButton* button : bar->buttons())
        stops += (button->focusPolicy() & Qt::TabFocus) ? 1 : 0;
    EXPECT_EQ(stops, 1);
    field->setFocus();
    // Projects is the second button, so landing on it shows that Tab goes to the selection and not
    // simply to the first button.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), bar->buttonForIdentifier(VLMSidebarTabIdentifierProjects));

    struct Step {
        Qt::Key key;
        QString focused; // the identifier with the focus afterwards
    };
    // Each step starts where the one before left the focus, so the rows can't be reordered freely.
    // From Projects the focus goes to Errands, stays, then Projects, Inbox, stays, Errands, Inbox.
    // Return below relies on that last stop.
    const Step steps[] = {
        {Qt::Key_Down, QStringLiteral("errands-id")},
        {Qt::Key_Down, QStringLiteral("errands-id")}, // the last stays: no wrapping
        {Qt::Key_Up, VLMSidebarTabIdentifierProjects},
        {Qt::Key_Up, VLMSidebarTabIdentifierInbox},
        {Qt::Key_Up, VLMSidebarTabIdentifierInbox},
        {Qt::Key_End, QStringLiteral("errands-id")},
        {Qt::Key_Home, VLMSidebarTabIdentifierInbox},
    };
    for (const Step& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        // The cast gives null if the focus went to something other than a perspective button, and
        // the ASSERT ends the test before it is used.
        auto* focused = qobject_cast<PerspectiveNavbarButton*>(QApplication::focusWidget());
        ASSERT_TRUE(focused) << "the focus stays in the bar";
        EXPECT_EQ(focused->identifier(), step.focused) << QTest::toString(step.key);
    }
    EXPECT_TRUE(delegate.selected.isEmpty()) << "moving the focus switches nothing";
    EXPECT_EQ(bar->selectedPerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);

    // The focus is on Inbox while Projects is still selected, so the switch must come from the
    // focused button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(200); // the press shows before it activates
    EXPECT_EQ(delegate.selected, QStringList{VLMSidebarTabIdentifierInbox});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(delegate.selected, (QStringList{VLMSidebarTabIdentifierInbox, QStringLiteral("errands-id")}));
    EXPECT_EQ(bar->selectedPerspectiveIdentifier(), QStringLiteral("errands-id"));

    // Tabbing out and back returns to the button last focused.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), bar->buttonForIdentifier(QStringLiteral("errands-id")));
}

TEST(PerspectiveNavbarView, NamesShowUnderTheIconsWhileTheTitlesPreferenceIsOn)
{
    PreferencesReset reset;
    VLPreference* titles = PerspectiveNavbarView::showTitleObservablePreference();
    // Turned off before the bar exists, so the first height is measured without names whatever the
    // default is.
    titles->setBoolValue(false);
    PerspectiveNavbarView bar;
    bar.setItems(threeItems());
    EXPECT_FALSE(bar.showsTitles());
    const int iconOnly = bar.buttons().first()->sizeHint().height();
    // Nothing is called on the bar between the change and the check, so it has to observe the
    // preference itself.
    titles->setBoolValue(true);
    EXPECT_TRUE(bar.showsTitles()) << "follows the preference at once";
    EXPECT_GT(bar.buttons().first()->sizeHint().height(), iconOnly) << "room for the name under the icon";
    // The names stay the tool tips and accessible names either way.
    EXPECT_EQ(bar.buttons().first()->toolTip(), QStringLiteral("Inbox"));
}

} // namespace
