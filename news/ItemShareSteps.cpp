/*
 * Prepares and reports an item share. It provides the panel's platform list, the share link, the
 * content with a target per platform, the text for the chosen platform and the report of a
 * finished share. A page uses shareContent and presentSharePanel to open the panel. When the
 * delegate's answer arrives, reportShare posts the share if it succeeded.
 */
#include "news/ItemShareSteps.h"

#include "foundation/requests/TvHttpTool.h"
#include "news/ItemCounts.h"
#include "platform/core/Json.h"

const std::vector<std::string>& ItemShareSteps::platformNames()
{
    // The order in which the platforms are handed to the share panel.
    static const std::vector<std::string> names = {platform::kSharePlatformSina, platform::kSharePlatformWeChatSession,
                                                   platform::kSharePlatformWeChatTimeline, platform::kSharePlatformQQ,
                                                   platform::kSharePlatformQzone};
    return names;
}

std::string ItemShareSteps::shareLink(const std::string& url)
{
    // The suffix is appended as it stands, with no check of the url.
    return url + "&vz=1";
}

platform::ShareContent ItemShareSteps::shareContent(const std::string& title, const std::string& link,
                                                    const std::string& text, const std::string& imageUrl)
{
    platform::ShareContent content;
    content.text = text;
    content.imageUrl = imageUrl;
    content.resourceType = 1;
    // The two WeChat targets and the two QQ targets get the title and the link; Sina has no target
    // and carries the link in its text instead.
    content.targets[platform::kSharePlatformWeChatSession] = {title, link, 4};
    content.targets[platform::kSharePlatformWeChatTimeline] = {title, link, 4};
    content.targets[platform::kSharePlatformQQ] = {title, link, 0};
    content.targets[platform::kSharePlatformQzone] = {title, link, 0};
    return content;
}

void ItemShareSteps::presentSharePanel(ui::ViewController& page, platform::ShareContent content,
                                       std::weak_ptr<platform::ShareDelegate> delegate)
{
    auto& service = platform::ShareService::shared();
    service.presentSharePanel(&page, service.appKey(), std::move(content), platformNames(), std::move(delegate));
}

std::string ItemShareSteps::chosenText(const std::string& platformName, const std::string& text,
                                       const std::string& link)
{
    if (platformName == platform::kSharePlatformSina) {
        // For text "Read this" and link L this gives "Read this L".
        return text + " " + link;
    }
    return text;
}

int ItemShareSteps::shareWithCode(const std::string& platformName)
{
    if (platformName == platform::kSharePlatformWeChatSession) {
        return 1;
    }
    if (platformName == platform::kSharePlatformSina) {
        return 5;
    }
    if (platformName == platform::kSharePlatformWeChatTimeline) {
        return 2;
    }
    if (platformName == platform::kSharePlatformQQ) {
        return 3;
    }
    // Qzone and any name not listed above report 4.
    return 4;
}

bool ItemShareSteps::reportShare(const platform::ShareResponse& response, const std::string& itemId)
{
    // Nothing is sent for a failed share, a missing platform or an empty id.
    if (response.responseCode != platform::kShareSucceeded || response.platformName().empty() || itemId.empty()) {
        return false;
    }
    platform::Json parameters = {{"shareType", 1},
                                 {"shareWith", shareWithCode(response.platformName())},
                                 {"typeId", ItemCounts::integerValue(itemId)}};
    // The reply and any error are ignored, so true means the report was sent, not that it was
    // accepted.
    TvHttpTool::requestPOSTWithURL("share/out", parameters, [](const platform::Json&) {},
                                   [](const platform::HttpError&) {});
    return true;
}
