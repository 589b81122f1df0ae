#pragma once

#include <string>

namespace platform {

// Why a request failed, in the words the phone's own networking uses for it.
// Each reason's text is read from the bundle's strings table (key
// "NSURLError.<reason>"), so it is in the interface's language; a table without
// the key gives the development language's (English) text.
enum class HttpFailure {
    NotConnectedToInternet,   // the device has no network
    TimedOut,
    CannotFindHost,           // the host name did not resolve
    CannotConnectToHost,      // nothing answered at the address
    NetworkConnectionLost,    // the connection dropped, or the body came short
    SecureConnectionFailed,   // TLS could not be set up
    Cancelled,
    BadServerResponse,        // a reply the client cannot use (ranges that do not fit, ...)
    BadStatus,                // a status outside 2xx; its text takes the status
    HttpTooManyRedirects,
    BadURL,
    UnsupportedURL,
    DataLengthExceedsMaximum, // a reply or file beyond the client's bound
    CannotParseResponse,      // the body is not JSON
    UnacceptableContentType,  // its text takes the content type
    CannotWriteToFile,
    RequestNotSent,           // a URL or header field with CR, LF or NUL
    CannotStartRequest,       // the transfer could not be set up
    Unknown,
};

// The reason's text in the interface's language.
std::string describeHttpFailure(HttpFailure failure);
// The texts that take a value: BadStatus the status, UnacceptableContentType
// the content type (or "" for none).
std::string describeBadStatus(long status);
std::string describeUnacceptableContentType(const std::string& contentType);

// The reason of a libcurl result code that is not CURLE_OK.
HttpFailure failureOfCurlCode(int code);

}  // namespace platform
