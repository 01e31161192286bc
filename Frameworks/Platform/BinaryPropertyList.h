#pragma once
// A structural check of binary property lists ("bplist00"), made before
// libplist reads one. libplist 2.2 trusts the file: a dictionary key of UTF-16
// text holding U+0000 stops the process on an assertion, a damaged date is
// converted with undefined behaviour, a lone surrogate or an ASCII string with
// other bytes reads back as different text, a 16-byte integer is cut to its
// low 64 bits, and a few objects referring to each other many times expand
// into billions of nodes. What passes this check, libplist reads safely and
// into exactly the values the file holds.

#include <QByteArray>
#include <QString>

namespace platform {

class BinaryPropertyList {
public:
    // True when `data` holds a whole binary property list whose objects all lie
    // within it, whose references all name objects, without cycles, at most
    // `maximumDepth` levels deep (the top object is level 0), with only the
    // types a property list holds (boolean, integer fitting 64 bits signed,
    // real, date, data, string, array, dictionary keyed by strings) and strings
    // without U+0000 or unpaired surrogates. Otherwise false, with a sentence
    // saying why in `outReason`.
    static bool validate(const QByteArray& data, int maximumDepth, QString* outReason = nullptr);

    // How many more nodes than it has references a file may expand into by
    // referring to one container several times (libplist copies each time).
    static constexpr quint64 MaximumSharedExpansion = 65536;
};

} // namespace platform
