#pragma once
// Names one font set: a view that remembers the identifier it laid out with
// knows whether its fonts are still current. Every set gets a new one, even
// a set built from a base font an earlier set had.

#include <QtGlobal>

namespace velloc {

class VLIFontRegistryConfigurationIdentifier {
public:
    // A new identifier, equal to no other.
    static VLIFontRegistryConfigurationIdentifier make();

    // Equal only to itself (a copy of it); never to none.
    bool isEqualTo(const VLIFontRegistryConfigurationIdentifier* other) const { return other && other->serial_ == serial_; }
    bool operator==(const VLIFontRegistryConfigurationIdentifier& other) const { return serial_ == other.serial_; }

private:
    explicit VLIFontRegistryConfigurationIdentifier(quint64 serial) : serial_(serial) {}
    quint64 serial_;
};

inline VLIFontRegistryConfigurationIdentifier VLIFontRegistryConfigurationIdentifier::make()
{
    static quint64 next = 0;
    return VLIFontRegistryConfigurationIdentifier(++next);
}

} // namespace velloc
