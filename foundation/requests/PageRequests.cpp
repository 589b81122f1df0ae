/*
 * Builds PageRequest closures that send nothing until the pager calls them with its reply and
 * failure callbacks. post and listPost capture path and parameters by value and choose the
 * dictionary or list form of TvHttpTool; hidingOnAnswer wraps another request so its overlay is
 * hidden before either callback runs.
 */
#include "foundation/requests/PageRequests.h"

#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"

namespace page_requests {

PageRequest post(std::string path, platform::Json parameters)
{
    return [path = std::move(path), parameters = std::move(parameters)](PageReply reply, PageFailure failure) {
        TvHttpTool::requestPOSTWithURL(path, parameters, std::move(reply), std::move(failure));
    };
}

PageRequest listPost(std::string path, platform::Json parameters)
{
    return [path = std::move(path), parameters = std::move(parameters)](PageReply reply, PageFailure failure) {
        TvHttpTool::requestNSArrayPOSTWithURL(path, parameters, std::move(reply), std::move(failure));
    };
}

PageRequest hidingOnAnswer(PageRequest request, std::shared_ptr<ui::LoadingOverlay> indicator)
{
    // A missing request or indicator returns the request unchanged, so a null request stays null.
    if (!request || !indicator) {
        return request;
    }
    return [request = std::move(request), indicator](PageReply reply, PageFailure failure) {
        request(
            [indicator, reply = std::move(reply)](const platform::Json& answer) {
                // Hidden before the reply is passed on, so the reply handler already sees the
                // overlay gone.
                indicator->hide(true);
                reply(answer);
            },
            [indicator, failure = std::move(failure)](const platform::HttpError& error) {
                indicator->hide(true);
                failure(error);
            });
    };
}

}  // namespace page_requests
