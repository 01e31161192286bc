/*
 * Holds one moment that counts as now, guarded by a mutex: a fresh reading of the system clock at
 * each call, or a frozen date. setDate and setTracksSystemClock change that state inside a locked
 * block and leave early when nothing would change. The notification is posted only after the lock
 * is released, because QMutex is not recursive and an observer calling date() would otherwise
 * block itself.
 */
#include "VellocModel/Objects/VLMReferenceDate.h"

#include "Platform/NotificationCenter.h"

VLMReferenceDate* VLMReferenceDate::sharedReferenceDate()
{
    static VLMReferenceDate shared;
    return &shared;
}

VLMReferenceDate::VLMReferenceDate() = default;

QDateTime VLMReferenceDate::systemNow() const
{
    // Runs with mutex_ held by the caller, so an installed clock function must not call back into
    // this object.
    return systemClock_ ? systemClock_() : QDateTime::currentDateTimeUtc();
}

QDateTime VLMReferenceDate::date() const
{
    QMutexLocker lock(&mutex_);
    return tracks_ ? systemNow() : fixed_;
}

bool VLMReferenceDate::tracksSystemClock() const
{
    QMutexLocker lock(&mutex_);
    return tracks_;
}

void VLMReferenceDate::setTracksSystemClock(bool on)
{
    {
        QMutexLocker lock(&mutex_);
        if (tracks_ == on)
            return;
        if (!on)
            fixed_ = systemNow();
        tracks_ = on;
    }
    announce();
}

void VLMReferenceDate::setDate(const QDateTime& date)
{
    {
        QMutexLocker lock(&mutex_);
        if (!date.isValid()) {
            if (tracks_)
                return;
            tracks_ = true;
        } else {
            if (!tracks_ && fixed_ == date)
                return;
            tracks_ = false;
            fixed_ = date;
        }
    }
    announce();
}

std::function<QDateTime()> VLMReferenceDate::clock()
{
    return [this] { return date(); };
}

void VLMReferenceDate::setSystemClock(std::function<QDateTime()> clock)
{
    {
        QMutexLocker lock(&mutex_);
        systemClock_ = std::move(clock);
    }
    if (tracksSystemClock())
        announce();
}

void VLMReferenceDate::announce()
{
    platform::NotificationCenter::defaultCenter().postNotification(VLMReferenceDateDidChangeNotification, this);
}
