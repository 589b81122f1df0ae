#pragma once

#include <string>

// The logged-in member as the comment screens compare authors with it.
namespace logged_in_member {

// The member number of the stored user record ("pomar"); empty when there is
// no record or it holds no number.
std::string pomar();
// Whether `pomar` is the logged-in member's; never for an empty number, so
// that a record without a number owns nothing.
bool isOwn(const std::string& pomar);

}  // namespace logged_in_member
