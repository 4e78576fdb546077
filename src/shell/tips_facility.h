#pragma once

namespace quorvel {

// In-app tip purchases exist only in the phone builds. On the desktop the facility is registered
// under its name and does nothing: no start-up step, no operations, no events.
struct TipsFacility {
    static constexpr auto kName = "quorvel-tips";
};

} // namespace quorvel
