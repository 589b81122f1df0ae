#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/services/OutsideServices.h"
#include "platform/ui/ViewController.h"

// The share of an item page (the item detail page, the subject page): the
// link with "&vz=1" appended, the content per target, the share panel, the
// text per chosen target and, once the target took the share, the report
// "share/out".
class ItemShareSteps {
public:
    // The targets of the panel, in order: Weibo, WeChat chat, WeChat Moments, QQ, Qzone.
    static const std::vector<std::string>& platformNames();
    // The shared link: the URL with "&vz=1" added to its end, query or not.
    static std::string shareLink(const std::string& url);
    // Title and link for both WeChat targets (message type 4), QQ (message
    // type 0) and Qzone; the picture at `imageUrl` as a resource of type 1;
    // `text` as the share text.
    static platform::ShareContent shareContent(const std::string& title, const std::string& link,
                                               const std::string& text, const std::string& imageUrl);
    // The panel over the page with the service's app key.
    static void presentSharePanel(ui::ViewController& page, platform::ShareContent content,
                                  std::weak_ptr<platform::ShareDelegate> delegate);
    // The share text for the chosen target: "<text> <link>" for Weibo, the text alone for every other.
    static std::string chosenText(const std::string& platformName, const std::string& text, const std::string& link);
    // The service's code of a target: "wxsession" 1, "wxtimeline" 2, "qq" 3, "sina" 5, any other 4.
    static int shareWithCode(const std::string& platformName);
    // Posts "share/out" {"shareType": 1, "shareWith": code, "typeId": the item id}
    // when the response code is 200 and names a target. An item without an id
    // (an offline record) reports nothing. The reply is not read. True when sent.
    static bool reportShare(const platform::ShareResponse& response, const std::string& itemId);
};
