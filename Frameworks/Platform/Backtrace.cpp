/*
 * Collects return addresses, has the C library turn them into text and rewrites the mangled name
 * inside each line where it can. A line that cannot be demangled is kept as it came, and if no
 * text is available at all the bare addresses are printed.
 */
#include "Platform/Backtrace.h"

#include <QStringList>

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <vector>

namespace platform {

namespace {

// backtrace_symbols gives "module(mangled+0x1f) [0xaddr]"; the mangled name is
// made readable when it is a C++ symbol.
QString demangledLine(const char* raw)
{
    QString line = QString::fromLocal8Bit(raw);
    const qsizetype open = line.indexOf(QLatin1Char('('));
    const qsizetype plus = line.indexOf(QLatin1Char('+'), open + 1);
    // The second test covers a missing plus sign and an empty name, as in "(+0x1f)". For
    // "lib.so(_Z1fv+0x1f)", open is 6 and plus is 12, which cuts out "_Z1fv".
    if (open < 0 || plus <= open + 1)
        return line;
    const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !name)
        return line;
    return line.left(open + 1) + QString::fromLocal8Bit(name.get()) + line.mid(plus);
}

} // namespace

QString captureBacktrace(int skipFrames, int maxFrames)
{
    if (maxFrames <= 0)
        return {};
    // One more frame for this function itself.
    const int skip = qMax(0, skipFrames) + 1;
    // Skipped frames get room of their own: with the defaults, skip is 1 and 65 slots still leave
    // up to 64 lines.
    std::vector<void*> frames(static_cast<size_t>(maxFrames + skip));
    const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
    if (count <= skip)
        return {};
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames.data() + skip, count - skip), std::free);
    QStringList lines;
    for (int i = 0; i < count - skip; ++i) {
        const QString text = symbols ? demangledLine(symbols.get()[i]) : QStringLiteral("0x%1").arg(quintptr(frames[size_t(i + skip)]), 0, 16);
        lines << QStringLiteral("%1  %2").arg(i, 2).arg(text);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace platform
