#pragma once
// The process's local time zone (TZ) pinned while the object lives, for tests
// whose days and wall-clock times depend on it; the previous zone comes back
// afterwards.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace testsupport {

class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone()
    {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    bool had_;
    QByteArray previous_;
};

} // namespace testsupport
