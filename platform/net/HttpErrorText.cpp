/*
 * Turns a failure reason into text in the interface's language, and a libcurl result code into a
 * reason. textOf pairs each reason with a strings-table key and an English fallback.
 * describeHttpFailure looks the key up, and the two describe helpers then fill in the value their
 * template takes. failureOfCurlCode comes first in the chain: a caller maps a failed libcurl code
 * to a reason, then asks for its text.
 */
#include "platform/net/HttpErrorText.h"

#include <curl/curl.h>

#include "platform/core/DeviceNetwork.h"
#include "platform/core/LocalizedFormat.h"
#include "platform/core/LocalizedStrings.h"

namespace platform {
namespace {

// A strings-table key together with the English text used when the table has no entry for it.
struct FailureText {
    const char* key;
    const char* development;  // the text when the strings table lacks the key
};

// Reasons not handled in the switch, Unknown and any value outside the enum, fall through to the
// "unknown error" pair after it.
FailureText textOf(HttpFailure failure)
{
    switch (failure) {
    case HttpFailure::NotConnectedToInternet:
        // The offline reason reuses DeviceNetwork's key and text, so it reads the same as
        // DeviceNetwork's offline text.
        return {DeviceNetwork::kOfflineTextKey, DeviceNetwork::kOfflineDevelopmentText};
    case HttpFailure::TimedOut: return {"NSURLError.timedOut", "The request timed out."};
    case HttpFailure::CannotFindHost:
        return {"NSURLError.cannotFindHost", "A server with the specified hostname could not be found."};
    case HttpFailure::CannotConnectToHost: return {"NSURLError.cannotConnectToHost", "Could not connect to the server."};
    case HttpFailure::NetworkConnectionLost:
        return {"NSURLError.networkConnectionLost", "The network connection was lost."};
    case HttpFailure::SecureConnectionFailed:
        return {"NSURLError.secureConnectionFailed",
                "An SSL error has occurred and a secure connection to the server cannot be made."};
    case HttpFailure::Cancelled: return {"NSURLError.cancelled", "cancelled"};
    case HttpFailure::BadServerResponse:
        return {"NSURLError.badServerResponse", "The server returned a response the client cannot use."};
    // The "%d" placeholder is filled by describeBadStatus; describeHttpFailure on its own returns
    // it unfilled.
    case HttpFailure::BadStatus: return {"NSURLError.badStatus", "Request failed: the server answered %d."};
    case HttpFailure::HttpTooManyRedirects: return {"NSURLError.httpTooManyRedirects", "too many HTTP redirects"};
    case HttpFailure::BadURL: return {"NSURLError.badURL", "bad URL"};
    case HttpFailure::UnsupportedURL: return {"NSURLError.unsupportedURL", "unsupported URL"};
    case HttpFailure::DataLengthExceedsMaximum:
        return {"NSURLError.dataLengthExceedsMaximum", "The resource exceeds the maximum size."};
    case HttpFailure::CannotParseResponse:
        return {"NSURLError.cannotParseResponse", "The data couldn't be read because it isn't in the correct format."};
    case HttpFailure::UnacceptableContentType:
        // The "%@" placeholder is filled by describeUnacceptableContentType.
        return {"NSURLError.unacceptableContentType", "Request failed: unacceptable content-type: %@"};
    case HttpFailure::CannotWriteToFile: return {"NSURLError.cannotWriteToFile", "The file couldn't be saved."};
    case HttpFailure::RequestNotSent:
        return {"NSURLError.requestNotSent",
                "The request was not sent: its URL or a header field holds a line break or NUL."};
    case HttpFailure::CannotStartRequest: return {"NSURLError.cannotStartRequest", "The request could not be started."};
    case HttpFailure::Unknown: break;
    }
    return {"NSURLError.unknown", "unknown error"};
}

}  // namespace

std::string describeHttpFailure(HttpFailure failure)
{
    const FailureText text = textOf(failure);
    return localizedString(text.key, text.development);
}

// With the English fallback, status 404 becomes "Request failed: the server answered 404."
std::string describeBadStatus(long status)
{
    return formatWithInteger(describeHttpFailure(HttpFailure::BadStatus), status);
}

std::string describeUnacceptableContentType(const std::string& contentType)
{
    // A reply without a content type shows "(none)" rather than an empty gap in the sentence.
    return formatWithText(describeHttpFailure(HttpFailure::UnacceptableContentType),
                          contentType.empty() ? "(none)" : contentType);
}

HttpFailure failureOfCurlCode(int code)
{
    // The int is cast back to CURLcode. Codes not listed here, CURLE_ABORTED_BY_CALLBACK among
    // them, give Unknown.
    switch (static_cast<CURLcode>(code)) {
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::CannotFindHost;
    case CURLE_COULDNT_CONNECT: return HttpFailure::CannotConnectToHost;
    // Send and receive errors, an empty reply, a short body and HTTP/2 stream errors all count as
    // a lost connection.
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return HttpFailure::NetworkConnectionLost;
    // TLS handshake, certificate and cipher problems become SecureConnectionFailed.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return HttpFailure::SecureConnectionFailed;
    case CURLE_TOO_MANY_REDIRECTS: return HttpFailure::HttpTooManyRedirects;
    case CURLE_URL_MALFORMAT: return HttpFailure::BadURL;
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpFailure::UnsupportedURL;
    case CURLE_WRITE_ERROR: return HttpFailure::CannotWriteToFile;
    case CURLE_FILESIZE_EXCEEDED: return HttpFailure::DataLengthExceedsMaximum;
    default: return HttpFailure::Unknown;
    }
}

}  // namespace platform
