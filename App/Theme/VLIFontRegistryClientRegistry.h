#pragma once
// The font registry's clients: every view that lays out with the registry's
// fonts registers here and hears before and after a new font set replaces the
// active one. Clients are held weakly: one that is destroyed drops out.

#include <vector>

namespace velloc {

class VLIFontRegistry;

// Both messages are optional (the defaults do nothing).
class VLIFontRegistryClient {
public:
    VLIFontRegistryClient() = default;
    VLIFontRegistryClient(const VLIFontRegistryClient&) {}
    VLIFontRegistryClient& operator=(const VLIFontRegistryClient&) { return *this; }
    virtual ~VLIFontRegistryClient();
    virtual void fontRegistryWillChange(VLIFontRegistry* /*registry*/) {}
    virtual void fontRegistryDidChange(VLIFontRegistry* /*registry*/) {}
};

class VLIFontRegistryClientRegistry {
public:
    // Adding a client twice leaves one entry.
    static void addFontRegistryClient(VLIFontRegistryClient* client);
    static void removeFontRegistryClient(VLIFontRegistryClient* client);
    // Tell every client; one added during the pass waits for the next, one
    // removed or destroyed during it is not told.
    static void willChangeFontRegistry(VLIFontRegistry* registry);
    static void didChangeFontRegistry(VLIFontRegistry* registry);
    static int clientCount();

private:
    static std::vector<VLIFontRegistryClient*>& clients();
    static void fanOut(VLIFontRegistry* registry, bool did);
};

} // namespace velloc
