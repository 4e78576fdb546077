#include "facilities.h"

#include "shell/command_bridge.h"
#include "shell/external_links.h"
#include "shell/http_facility.h"

#include "shell/key_value_store.h"
#include "shell/tips_facility.h"
#include "shell/token_commands.h"
#include "shell/window_state.h"
#include <QNetworkAccessManager>

namespace quorvel {

// Out of line so that users of Facilities need not see every facility's class.
Facilities::Facilities() = default;
Facilities::~Facilities() = default;
Facilities::Facilities(Facilities &&) noexcept = default;
Facilities &Facilities::operator=(Facilities &&) noexcept = default;

} // namespace quorvel
