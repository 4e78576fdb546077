#pragma once

#include <memory>

namespace quorvel {

class KeyValueStoreFacility;

// The native facilities, registered at start in this order and alive until the program ends.
struct Facilities {
    std::unique_ptr<KeyValueStoreFacility> store;
};

} // namespace quorvel
