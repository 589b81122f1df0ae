#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace platform {

using Json = nlohmann::ordered_json;
using JsonPtr = std::shared_ptr<const Json>;

}  // namespace platform
