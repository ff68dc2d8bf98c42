// Button1Click: the PSK Reporter map page of the operator's own callsign, in the browser.
#pragma once

#include "core/form.h"
#include "desktop/desktop.h"
#include "spots/server_hosts.h"

namespace spotwright {

// Opens the map page of the present edMyCall.
void OpenMapPage(const Form& form, Desktop& desktop, const ServerHosts& hosts);

}  // namespace spotwright
