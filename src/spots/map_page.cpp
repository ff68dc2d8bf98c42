/*
 * Trims the callsign in the form, builds its map address and has the desktop open it.
 */
#include "spots/map_page.h"

#include "core/text.h"
#include "spots/web_requests.h"

namespace spotwright {

void OpenMapPage(const Form& form, Desktop& desktop, const ServerHosts& hosts) {
  desktop.ShellOpen(MapPageAddress(hosts.web, Trim(form.EditText(Edit::MyCall))));
}

}  // namespace spotwright
