/*
 * Keeps one process-wide list of client pointers and passes the will-change and did-change
 * messages along it in the order clients were added. Both messages take the same path through
 * fanOut, which differs only in the method it calls. The list owns nothing: a client's destructor
 * removes its own entry, so no pointer in it outlives its client.
 */
#include "App/Theme/VLIFontRegistryClientRegistry.h"

#include <algorithm>

namespace velloc {

VLIFontRegistryClient::~VLIFontRegistryClient() { VLIFontRegistryClientRegistry::removeFontRegistryClient(this); }

std::vector<VLIFontRegistryClient*>& VLIFontRegistryClientRegistry::clients()
{
    // Kept for the process: a client may go away during exit.
    static auto* const table = new std::vector<VLIFontRegistryClient*>;
    return *table;
}

void VLIFontRegistryClientRegistry::addFontRegistryClient(VLIFontRegistryClient* client)
{
    auto& table = clients();
    if (client && std::find(table.begin(), table.end(), client) == table.end())
        table.push_back(client);
}

void VLIFontRegistryClientRegistry::removeFontRegistryClient(VLIFontRegistryClient* client) { std::erase(clients(), client); }

int VLIFontRegistryClientRegistry::clientCount() { return int(clients().size()); }

void VLIFontRegistryClientRegistry::fanOut(VLIFontRegistry* registry, bool did)
{
    const std::vector<VLIFontRegistryClient*> snapshot = clients();
    for (VLIFontRegistryClient* client : snapshot) {
        // Looked up again before each call, since an earlier client's handler may have removed or
        // destroyed this one.
        const auto& live = clients();
        if (std::find(live.begin(), live.end(), client) == live.end())
            continue;
        if (did)
            client->fontRegistryDidChange(registry);
        else
            client->fontRegistryWillChange(registry);
    }
}

void VLIFontRegistryClientRegistry::willChangeFontRegistry(VLIFontRegistry* registry) { fanOut(registry, false); }

void VLIFontRegistryClientRegistry::didChangeFontRegistry(VLIFontRegistry* registry) { fanOut(registry, true); }

} // namespace velloc
