#include "App/ContentTableView/VLIConditionalVisibility.h"

#include "App/ContentTableView/ConditionalDisplayColors.h"
#include "TesselBase/TBAssertions.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace velloc {

namespace {

const char styleContextAnchor = 0;
const char visibilityContextAnchor = 0;

const QString conditionalDisplayStyleKey = QStringLiteral("conditionalDisplayStyle");
const QString alphaValueKey = QStringLiteral("alphaValue");
const QString hiddenKey = QStringLiteral("hidden");

// Animated changes running in all views (a view counts once per change).
int animationsInFlight = 0;

bool canInterpolate(const QVariant& from, const QVariant& to)
{
    if (!from.isValid() || !to.isValid())
        return false;
    const int type = to.metaType().id();
    if (type == QMetaType::QColor)
        return from.metaType().id() == QMetaType::QColor;
    const bool numeric = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int;
    return numeric && from.canConvert<double>();
}

QVariant interpolated(const QVariant& from, const QVariant& to, double progress)
{
    if (to.metaType().id() == QMetaType::QColor) {
        const QColor a = from.value<QColor>().toRgb();
        const QColor b = to.value<QColor>().toRgb();
        auto mix = [progress](float x, float y) { return x + (y - x) * float(progress); };
        return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
    }
    return from.toDouble() + (to.toDouble() - from.toDouble()) * progress;
}

} // namespace

const ReactiveSinkContext ConditionalDisplayStyleConditionSourceContext = &styleContextAnchor;
const ReactiveSinkContext ConditionalVisibilitySourceContext = &visibilityContextAnchor;

VLIConditionalVisibility::VLIConditionalVisibility(QWidget* view, qint64 initialStyle) : view_(view), style_(initialStyle) {}

VLIConditionalVisibility::~VLIConditionalVisibility()
{
    // The animations call back into this object; they end with it.
    while (!running_.empty())
        endAnimation(running_.back().get());
    if (styleSource_)
        styleSource_->removeObjectValueSink(this, ConditionalDisplayStyleConditionSourceContext);
    if (visibilitySource_)
        visibilitySource_->removeObjectValueSink(this, ConditionalVisibilitySourceContext);
}

qint64 VLIConditionalVisibility::conditionalDisplayStyle() const
{
    return supportsConditionalDisplay() ? style_ : VLINotFoundDisplayStyle;
}

void VLIConditionalVisibility::setConditionalDisplayStyle(unsigned style, bool animated)
{
    if (!supportsConditionalDisplay() || qint64(style) == style_)
        return;
    updateConditionalProperties({{alphaValueKey, opacityForConditionalDisplayStyle(style)}}, style, animated);
    storeConditionalDisplayStyle(style);
}

void VLIConditionalVisibility::storeConditionalDisplayStyle(unsigned style)
{
    willChangeValueForKey(conditionalDisplayStyleKey);
    style_ = style;
    didChangeValueForKey(conditionalDisplayStyleKey);
}

double VLIConditionalVisibility::opacityForConditionalDisplayStyle(unsigned style)
{
    return ConditionalDisplayColors::shared().opacityForConditionalDisplayStyle(style);
}

void VLIConditionalVisibility::updateConditionalProperties(const QVariantMap& properties, unsigned, bool animated)
{
    const QStringList keys = properties.keys();
    // Nobody sees an animation outside a shown window.
    const bool inWindow = view_->window()->isVisible();
    if (!(animated && inWindow)) {
        // New values supersede a running animation of the same properties at once.
        if (hasConditionalAnimationInFlight())
            stopAnimationsOfKeys(keys);
        for (auto it = properties.begin(); it != properties.end(); ++it)
            setConditionalProperty(it.key(), it.value());
        return;
    }

    stopAnimationsOfKeys(keys);
    const double seconds = ConditionalDisplayColors::shared().conditionalAccessoryViewAnimationDuration();
    const int milliseconds = std::max(0, int(std::lround(seconds * 1000.0)));
    auto running = std::make_unique<RunningAnimation>();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QVariant from = conditionalProperty(it.key());
        if (milliseconds == 0 || !canInterpolate(from, it.value()))
            setConditionalProperty(it.key(), it.value());
        else
            running->properties[it.key()] = {from, it.value()};
    }
    if (running->properties.empty())
        return;
    auto* animation = new QVariantAnimation;
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(milliseconds);
    running->animation = animation;
    RunningAnimation* entry = running.get();
    running_.push_back(std::move(running));
    ++animationsInFlight;
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [this, entry](const QVariant& progress) { animationDidStep(entry, progress.toDouble()); });
    QObject::connect(animation, &QAbstractAnimation::finished, animation, [this, entry] { animationDidFinish(entry); });
    animation->start();
}

void VLIConditionalVisibility::animationDidStep(RunningAnimation* running, double progress)
{
    for (const auto& [key, fromTo] : running->properties)
        setConditionalProperty(key, interpolated(fromTo.first, fromTo.second, progress));
}

void VLIConditionalVisibility::animationDidFinish(RunningAnimation* running)
{
    // The end values, whatever the last frame was.
    const auto properties = running->properties;
    endAnimation(running);
    for (const auto& [key, fromTo] : properties)
        setConditionalProperty(key, fromTo.second);
}

void VLIConditionalVisibility::endAnimation(RunningAnimation* running)
{
    auto found = std::find_if(running_.begin(), running_.end(), [running](const auto& entry) { return entry.get() == running; });
    if (found == running_.end())
        return;
    std::unique_ptr<RunningAnimation> ended = std::move(*found);
    running_.erase(found);
    --animationsInFlight;
    if (QVariantAnimation* animation = ended->animation) {
        animation->disconnect();
        animation->stop();
        // It may be the one calling us.
        animation->deleteLater();
    }
}

void VLIConditionalVisibility::stopAnimationsOfKeys(const QStringList& keys)
{
    std::vector<RunningAnimation*> emptied;
    for (const auto& running : running_) {
        for (const QString& key : keys)
            running->properties.erase(key);
        if (running->properties.empty())
            emptied.push_back(running.get());
    }
    // An animation with nothing left to change has completed.
    for (RunningAnimation* running : emptied)
        endAnimation(running);
}

bool VLIConditionalVisibility::hasConditionalAnimationInFlight() const { return !running_.empty(); }

int VLIConditionalVisibility::conditionalAnimationsInFlightCount() { return animationsInFlight; }

void VLIConditionalVisibility::setConditionalProperty(const QString& key, const QVariant& value)
{
    if (key == alphaValueKey)
        setAlphaValue(value.toDouble());
    else if (key == hiddenKey)
        view_->setHidden(value.toBool());
}

QVariant VLIConditionalVisibility::conditionalProperty(const QString& key) const
{
    if (key == alphaValueKey)
        return alphaValue_;
    return QVariant();
}

void VLIConditionalVisibility::setAlphaValue(double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alphaValue_)
        return;
    alphaValue_ = alpha;
    view_->update();
}

void VLIConditionalVisibility::setConditionalDisplayStyleConditionSource(ReactiveObjectValueSourcePtr source)
{
    if (!supportsConditionalDisplay()) {
        TB_NOTREACHED(QStringLiteral("%1 does not display conditional styles").arg(TBDemangledTypeName(typeid(*this))));
        return;
    }
    if (styleSource_)
        styleSource_->removeObjectValueSink(this, ConditionalDisplayStyleConditionSourceContext);
    styleSource_ = std::move(source);
    // A missing source or value counts as style 0.
    setConditionalDisplayStyle(styleSource_ ? styleSource_->value().toUInt() : 0u, false);
    if (styleSource_)
        styleSource_->addObjectValueSink(this, ConditionalDisplayStyleConditionSourceContext);
}

void VLIConditionalVisibility::setConditionalVisibilitySource(ReactiveObjectValueSourcePtr source)
{
    if (!dynamic_cast<VLIMetadataItem*>(this)) {
        TB_NOTREACHED(QStringLiteral("%1 is not a metadata item").arg(TBDemangledTypeName(typeid(*this))));
        return;
    }
    if (visibilitySource_)
        visibilitySource_->removeObjectValueSink(this, ConditionalVisibilitySourceContext);
    visibilitySource_ = std::move(source);
    applyVisibilityNumber(visibilitySource_ ? visibilitySource_->value() : QVariant());
    if (visibilitySource_)
        visibilitySource_->addObjectValueSink(this, ConditionalVisibilitySourceContext);
}

void VLIConditionalVisibility::setConditionalVisibility(const QVariant& number)
{
    if (!dynamic_cast<VLIMetadataItem*>(this)) {
        TB_NOTREACHED(QStringLiteral("%1 is not a metadata item").arg(TBDemangledTypeName(typeid(*this))));
        return;
    }
    applyVisibilityNumber(number);
}

void VLIConditionalVisibility::applyVisibilityNumber(const QVariant& number)
{
    auto* item = dynamic_cast<VLIMetadataItem*>(this);
    if (!item)
        return;
    const bool hidden = isReactiveEmptyValue(number) || number.toDouble() == 0.0;
    item->setHiddenRegardlessOfSpaceAvailable(hidden);
}

void VLIConditionalVisibility::objectValueSourceChangedTo(ReactiveObjectValueSource*, const QVariant& value, ReactiveSinkContext context)
{
    if (context == ConditionalDisplayStyleConditionSourceContext)
        setConditionalDisplayStyle(value.toUInt(), false);
    else if (context == ConditionalVisibilitySourceContext)
        applyVisibilityNumber(value);
}

QVariant VLIConditionalVisibility::valueForKey(const QString& key) const
{
    if (key == conditionalDisplayStyleKey)
        return conditionalDisplayStyle();
    return platform::KeyValueObservable::valueForKey(key);
}

VLIConditionalVisibility* conditionalVisibility(QWidget* view) { return dynamic_cast<VLIConditionalVisibility*>(view); }

qint64 conditionalDisplayStyle(QWidget* view)
{
    VLIConditionalVisibility* participant = conditionalVisibility(view);
    return participant ? participant->conditionalDisplayStyle() : VLINotFoundDisplayStyle;
}

void setConditionalDisplayStyle(QWidget* view, unsigned style, bool animated)
{
    if (VLIConditionalVisibility* participant = conditionalVisibility(view))
        participant->setConditionalDisplayStyle(style, animated);
}

void setConditionalDisplayStyleConditionSource(QWidget* view, ReactiveObjectValueSourcePtr source)
{
    if (VLIConditionalVisibility* participant = conditionalVisibility(view)) {
        participant->setConditionalDisplayStyleConditionSource(std::move(source));
        return;
    }
    TB_NOTREACHED(QStringLiteral("%1 takes no part in conditional display").arg(view ? QString::fromLatin1(view->metaObject()->className()) : QStringLiteral("(null)")));
}

void setConditionalVisibilitySource(QWidget* view, ReactiveObjectValueSourcePtr source)
{
    if (VLIConditionalVisibility* participant = conditionalVisibility(view)) {
        participant->setConditionalVisibilitySource(std::move(source));
        return;
    }
    TB_NOTREACHED(QStringLiteral("%1 is not a metadata item").arg(view ? QString::fromLatin1(view->metaObject()->className()) : QStringLiteral("(null)")));
}

} // namespace velloc
