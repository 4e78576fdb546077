#pragma once

#include <memory>

namespace quorvel {

class KeyValueStoreFacility;
class HttpFacility;

// The native facilities, registered at start in this order and alive until the program ends.
struct Facilities {
    std::unique_ptr<KeyValueStoreFacility> store;
    std::unique_ptr<HttpFacility> http;
};

} // namespace quorvel
