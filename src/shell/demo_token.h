#pragma once

namespace quorvel {

// The token value that selects the demo board. Never stored in the keyring, never sent. It lives
// at the bottom so that the token store can tell it apart without knowing the demo's backend.
inline constexpr auto kDemoToken = "quorvel-demo-board";

} // namespace quorvel
