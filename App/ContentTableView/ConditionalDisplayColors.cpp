/*
 * Holds the application's one appearance provider and the blocks that want to hear when its
 * answers change. The provider is made at first use; the palette one reads the current QPalette at
 * each call, so it stores no colours that could go stale. Its watcher turns Qt's palette event
 * into the same will and did notifications that installing another provider sends. Observers sit
 * in a map ordered by rising identifiers, so they are called in the order they were added, until
 * their token erases them.
 */
#include "App/ContentTableView/ConditionalDisplayColors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <map>

namespace velloc {

namespace {

// Held by shared_ptr, so that notifyChangeObservers() can keep a block alive while it runs even if
// the block ends its own token and the entry is erased.
struct ChangeObserver {
    std::function<void()> willChange;
    std::function<void()> didChange;
};

struct ChangeObservers {
    std::map<quint64, std::shared_ptr<ChangeObserver>> entries;
    // Counts up and is not reused after a removal, so a token that ends late cannot erase an entry
    // made after its own.
    quint64 nextIdentifier = 1;
};

// Never destroyed: tokens held by other statics may end after it would.
ChangeObservers& changeObservers()
{
    static ChangeObservers* observers = new ChangeObservers;
    return *observers;
}

// A copy: an observer may add or remove observers while it is called.
void notifyChangeObservers(bool will)
{
    // Weak references let a removal take effect within the round: with observers 1, 2 and 3, if 1
    // removes 2, then only 1 and 3 are called. One added during the round is not in this list and
    // first hears the next notification.
    std::vector<std::weak_ptr<ChangeObserver>> observers;
    for (const auto& [identifier, observer] : changeObservers().entries)
        observers.push_back(observer);
    for (const auto& weak : observers) {
        std::shared_ptr<ChangeObserver> observer = weak.lock();
        if (!observer)
            continue;
        const std::function<void()>& block = will ? observer->willChange : observer->didChange;
        if (block)
            block();
    }
}

std::unique_ptr<ConditionalDisplayColors>& installedProvider()
{
    static std::unique_ptr<ConditionalDisplayColors> provider;
    return provider;
}

// Tells the provider's observers when the application's palette changed.
class PaletteWatcher : public QObject {
public:
    PaletteWatcher()
    {
        // The application object must exist when the first palette provider is made; without it no
        // filter is installed and this watcher reports nothing.
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installEventFilter(this);
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees the events of its other objects too. The second
        // test keeps one palette change from being reported again for each further receiver.
        if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
            ConditionalDisplayColors::appearanceWillChange();
            ConditionalDisplayColors::appearanceDidChange();
        }
        // The event is only observed: true would stop it here and keep Qt from delivering it.
        return false;
    }
};

QPalette applicationPalette() { return QGuiApplication::palette(); }

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Readable on light and dark backgrounds alike.
const QColor overdueColor(0xd9, 0x2d, 0x20);
const QColor dueSoonColor(0xe0, 0x7b, 0x00);

} // namespace

// The reference holds until the next setShared(), which destroys the provider, so ask again rather
// than keep it.
ConditionalDisplayColors& ConditionalDisplayColors::shared()
{
    std::unique_ptr<ConditionalDisplayColors>& provider = installedProvider();
    if (!provider)
        provider = std::make_unique<PaletteConditionalDisplayColors>();
    return *provider;
}

void ConditionalDisplayColors::setShared(std::unique_ptr<ConditionalDisplayColors> provider)
{
    // The first notification goes out while the old provider still answers, the second once the
    // new one is in place. After a null provider the slot stays empty until shared() is next
    // called, which may be by an observer during did-change.
    appearanceWillChange();
    installedProvider() = std::move(provider);
    appearanceDidChange();
}

void ConditionalDisplayColors::appearanceWillChange() { notifyChangeObservers(true); }

void ConditionalDisplayColors::appearanceDidChange() { notifyChangeObservers(false); }

platform::ObservationToken ConditionalDisplayColors::addAppearanceChangeObserver(std::function<void()> willChange,
                                                                                 std::function<void()> didChange)
{
    ChangeObservers& observers = changeObservers();
    const quint64 identifier = observers.nextIdentifier++;
    observers.entries.emplace(identifier, std::make_shared<ChangeObserver>(ChangeObserver{std::move(willChange), std::move(didChange)}));
    return platform::ObservationToken([identifier] { changeObservers().entries.erase(identifier); });
}

PaletteConditionalDisplayColors::PaletteConditionalDisplayColors() : paletteWatcher_(std::make_unique<PaletteWatcher>()) {}

PaletteConditionalDisplayColors::~PaletteConditionalDisplayColors() = default;

// A highlight depends on the style alone. For the field itself the date status wins over the
// style: an overdue field in the hidden style still gets the overdue colour, and it is
// opacityForConditionalDisplayStyle() that makes it vanish with 0.0.
QColor PaletteConditionalDisplayColors::platformColorWithConditionalDisplayStyle(unsigned style, bool highlight, unsigned dateStatus) const
{
    const QPalette palette = applicationPalette();
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    if (highlight) {
        // Only a field under the pointer or being pressed gets a highlight.
        switch (style) {
        case VLIConditionalDisplayStyleHover:
            return withAlpha(text, 0.08);
        case VLIConditionalDisplayStylePressed:
            return withAlpha(text, 0.16);
        default:
            return QColor();
        }
    }
    switch (dateStatus) {
    case VLIConditionalDisplayDateStatusOverdue:
        return overdueColor;
    case VLIConditionalDisplayDateStatusDueSoon:
        return dueSoonColor;
    default:
        break;
    }
    switch (style) {
    case VLIConditionalDisplayStyleHidden:
    case VLIConditionalDisplayStyleSubdued:
        return palette.color(QPalette::Active, QPalette::PlaceholderText);
    default:
        return text;
    }
}

QColor PaletteConditionalDisplayColors::sidebarBadgePlatformColorWithDateStatus(unsigned dateStatus, bool highlight) const
{
    // As the themes have it: the highlight is the badge, the rest its number.
    const QPalette palette = applicationPalette();
    switch (dateStatus) {
    case VLIConditionalDisplayDateStatusOverdue:
        return highlight ? overdueColor : QColor(Qt::white);
    case VLIConditionalDisplayDateStatusDueSoon:
        return highlight ? dueSoonColor : QColor(Qt::white);
    default:
        return highlight ? withAlpha(palette.color(QPalette::Active, QPalette::Text), 0.08)
                         : palette.color(QPalette::Active, QPalette::PlaceholderText);
    }
}

// Styles not named here, such as hover and pressed, are fully opaque; they differ by their
// highlight.
double PaletteConditionalDisplayColors::opacityForConditionalDisplayStyle(unsigned style) const
{
    switch (style) {
    case VLIConditionalDisplayStyleHidden:
        return 0.0;
    case VLIConditionalDisplayStyleSubdued:
        return 0.45;
    default:
        return 1.0;
    }
}

} // namespace velloc
