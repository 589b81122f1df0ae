#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// The texts of a request's head as the server reads them: header names
// compared without case, a header's value trimmed, the parameters after its
// first item; and a text cut for the request log. A form's fields (a query,
// an url-encoded body) are split by platform::formFields.
namespace standin::server {

bool startsWithCaseless(std::string_view text, std::string_view start);

// The text without the spaces and tabs around it.
std::string_view trimmed(std::string_view text);

// The parameters of a header value such as `form-data; name="a"; filename="b"`
// (names in lower case, values unquoted), after its first item.
std::map<std::string, std::string> headerParameters(std::string_view value);

// Cuts a text to at most `limit` bytes, at the start of a UTF-8 character.
void cutText(std::string& text, size_t limit);

}  // namespace standin::server
