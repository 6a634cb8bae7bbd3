#include "LocalAddressList.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include <optional>
#include <vector>

#include "AdapterChoice.h"
#include "AddressText.h"

namespace {

// A public address, only to ask which interface the default route uses; no
// packet is sent.
constexpr char RouteProbe[] = "8.8.8.8";

// None when the adapters cannot be asked at all.
std::optional<std::vector<AdapterView>> adapterViews() {
    // Only the state, the kind and the unicast addresses are read: whatever
    // else Windows can skip is skipped (the names take Wine about 1 ms).
    const ULONG flags =
        GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the calls: a few tries.
    for (int tries = 0; tries < 3 && result == ERROR_BUFFER_OVERFLOW; ++tries) {
        buffer.resize(size);
        result = GetAdaptersAddresses(AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()),
                                      &size);
    }
    if (result != NO_ERROR) return std::nullopt;
    std::vector<AdapterView> views;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
        AdapterView view{adapter->IfIndex, adapter->OperStatus == IfOperStatusUp,
                         adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK, {}};
        for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address && address->sa_family == AF_INET)
                view.addresses.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
        }
        views.push_back(std::move(view));
    }
    return views;
}

std::optional<uint32_t> defaultRouteInterface() {
    DWORD index = 0;
    if (GetBestInterface(inet_addr(RouteProbe), &index) != NO_ERROR) return std::nullopt;
    return index;
}

}  // namespace

TextArray resolverAddressList() {
    char name[256] = {};
    if (gethostname(name, sizeof name) < 0) return {};
    const hostent* host = gethostbyname(name);
    if (!host || host->h_addrtype != AF_INET || host->h_length != 4) return {};
    return addressesFromHostList(host->h_addr_list);
}

// The resolver only where the adapters cannot be asked: with no network it
// may wait on name servers, and the list is read again every few seconds.
TextArray LocalAddressList() {
    const auto adapters = adapterViews();
    return adapters ? usableAddresses(*adapters, defaultRouteInterface()) : resolverAddressList();
}
