#pragma once

#include <string>

namespace standin {

// The service's web page with the user agreement (path below), as HTML.
inline constexpr const char* kAgreementPath = "/a2a/h/i/pomar/agreement";
const std::string& agreementPageHtml();

}  // namespace standin
