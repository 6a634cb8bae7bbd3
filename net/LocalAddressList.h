#pragma once
#include "../base/Text.h"

// The host's IPv4 addresses that a phone could reach, from the network
// adapters: the default route's first, at most ten.  When the adapters give
// none, the resolver's list for the host's own name, in its order.  Empty on
// any failure.  Windows Sockets must be initialised.
TextArray LocalAddressList();

// The resolver's list alone (what the adapters fall back to).
TextArray resolverAddressList();
