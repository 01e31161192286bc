#pragma once
// Conditional display of views: a view of a row (a date field, an accessory
// button, a metadata item, an icon) follows a reactive source whose value is a
// VLIConditionalDisplayStyle, and a metadata item one for its visibility.
//
// Which widgets take part is a class decision: a widget takes part by
// deriving from VLIConditionalVisibility (and answering YES to
// supportsConditionalDisplay()). The free functions below answer for any
// widget: one that does not take part reports VLINotFoundDisplayStyle as its
// style, ignores new styles, and refuses sources with a NOTREACHED record.
//
// The opacity a style gives ("alphaValue") is painted by the widget itself:
// its paintEvent multiplies the painter's opacity by alphaValue(). That costs
// nothing per row, where a graphics effect per widget would not scale to long
// outlines. Animated changes run as QVariantAnimations on the GUI thread.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"
#include "App/ContentTableView/ReactiveValues/VLIConditionalDisplayStyle.h"
#include "Platform/KeyValueObserving.h"

#include <QPointer>
#include <QVariantMap>
#include <limits>
#include <map>
#include <memory>
#include <vector>

class QVariantAnimation;
class QWidget;

namespace velloc {

// The style reported by a widget that does not take part (the platform's
// not-found value).
inline constexpr qint64 VLINotFoundDisplayStyle = std::numeric_limits<qint64>::max();

// The two kinds of source a view registers with; the context that comes back
// with a push tells them apart.
extern const ReactiveSinkContext ConditionalDisplayStyleConditionSourceContext;
extern const ReactiveSinkContext ConditionalVisibilitySourceContext;

// The items of a row's metadata line; only they offer visibility.
class VLIMetadataItem {
public:
    virtual ~VLIMetadataItem() = default;
    virtual void setMetadataItemHostView(QWidget* hostView) = 0;
    virtual bool isHiddenRegardlessOfSpaceAvailable() const = 0;
    virtual void setHiddenRegardlessOfSpaceAvailable(bool hidden) = 0;
};

class VLIConditionalVisibility : public ReactiveObjectValueSink, public platform::KeyValueObservable {
public:
    ~VLIConditionalVisibility() override;

    QWidget* conditionalDisplayView() const { return view_; }
    // YES for the classes that display styles; a class may say NO and still
    // offer visibility as a metadata item.
    virtual bool supportsConditionalDisplay() const { return true; }

    // The stored style; before any was stored, VLIConditionalDisplayStyleTagEditing
    // (so the first style set always takes effect).
    virtual qint64 conditionalDisplayStyle() const;
    void setConditionalDisplayStyle(unsigned style) { setConditionalDisplayStyle(style, false); }
    virtual void setConditionalDisplayStyle(unsigned style, bool animated);

    // Applies property names and values: "alphaValue" (a double), "hidden" (a
    // bool) and whatever setConditionalProperty() of the class knows. Animated
    // only when asked and the view is in a shown window; a change that is not
    // animated ends a running animation of the same properties with the new
    // values at once.
    virtual void updateConditionalProperties(const QVariantMap& properties, unsigned style, bool animated);
    static double opacityForConditionalDisplayStyle(unsigned style);

    const ReactiveObjectValueSourcePtr& conditionalDisplayStyleConditionSource() const { return styleSource_; }
    void setConditionalDisplayStyleConditionSource(ReactiveObjectValueSourcePtr source);
    const ReactiveObjectValueSourcePtr& conditionalVisibilitySource() const { return visibilitySource_; }
    void setConditionalVisibilitySource(ReactiveObjectValueSourcePtr source);
    // 0 (or no value) hides the item regardless of the space available; any
    // other number shows it. Metadata items only.
    void setConditionalVisibility(const QVariant& number);

    // The sink of both sources.
    void objectValueSourceChangedTo(ReactiveObjectValueSource* source, const QVariant& value, ReactiveSinkContext context) override;

    // The opacity the widget paints with.
    double alphaValue() const { return alphaValue_; }
    void setAlphaValue(double alpha);

    // Whether a property animation of this view is running; how many views
    // have one (each counted once per running animation group).
    bool hasConditionalAnimationInFlight() const;
    static int conditionalAnimationsInFlightCount();

    // Key-value observation: "conditionalDisplayStyle".
    QVariant valueForKey(const QString& key) const override;

protected:
    // `view` is the widget that derives from this class.
    explicit VLIConditionalVisibility(QWidget* view, qint64 initialStyle = VLIConditionalDisplayStyleTagEditing);

    // Sets one property at once. The base knows "alphaValue" and "hidden".
    virtual void setConditionalProperty(const QString& key, const QVariant& value);
    // The current value of a property, where an animation starts from; an
    // invalid value for a property that cannot be interpolated.
    virtual QVariant conditionalProperty(const QString& key) const;
    // Stores the style between the change announcements (for overrides of
    // setConditionalDisplayStyle).
    void storeConditionalDisplayStyle(unsigned style);

private:
    // One animated change: its properties, from and to, driven by one
    // animation of the progress (0 to 1). Counted once in flight while it runs.
    struct RunningAnimation {
        QPointer<QVariantAnimation> animation;
        std::map<QString, std::pair<QVariant, QVariant>> properties;
    };
    void stopAnimationsOfKeys(const QStringList& keys);
    void animationDidStep(RunningAnimation* running, double progress);
    void animationDidFinish(RunningAnimation* running);
    void endAnimation(RunningAnimation* running);
    void applyVisibilityNumber(const QVariant& number);

    QWidget* view_;
    qint64 style_;
    double alphaValue_ = 1.0;
    ReactiveObjectValueSourcePtr styleSource_;
    ReactiveObjectValueSourcePtr visibilitySource_;
    std::vector<std::unique_ptr<RunningAnimation>> running_;
};

// What any widget answers. Widgets that do not derive from
// VLIConditionalVisibility take no part.
VLIConditionalVisibility* conditionalVisibility(QWidget* view);
qint64 conditionalDisplayStyle(QWidget* view);
void setConditionalDisplayStyle(QWidget* view, unsigned style, bool animated = false);
void setConditionalDisplayStyleConditionSource(QWidget* view, ReactiveObjectValueSourcePtr source);
void setConditionalVisibilitySource(QWidget* view, ReactiveObjectValueSourcePtr source);

} // namespace velloc
