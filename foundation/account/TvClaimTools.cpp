/*
 * Builds a report from a target and a reason picked in a sheet, posts it, and shows the outcome
 * through TvInteraction. It also blocks and unblocks members through TvImBridge; a block of a
 * followed member is followed by an unfollow through TvTools. Every failure built here reaches the
 * caller as a TvClaimFailure with exactly one part set, after the same text has been shown as a
 * hint.
 */
#include "foundation/account/TvClaimTools.h"

#include "foundation/text/Localized.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/alerts/TvInteraction.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"

// Precedence is the instant-messaging error, then the network error, then the service message;
// with none of them the text is "".
std::string TvClaimFailure::description() const
{
    if (imError) {
        return imError->description;
    }
    if (httpError) {
        return httpError->description;
    }
    return message.value_or("");
}

const std::vector<std::string>& TvClaimTools::reasons()
{
    // Built once. The sheet shows the reasons in this order, and its index is read back into this
    // same list.
    static const std::vector<std::string> list = {"色情低俗", "政治敏感", "广告骚扰", "垃圾信息"};
    return list;
}

// A topic report names both the forum id and the author's member number.
TvClaimTarget TvClaimTarget::topic(int64_t forumId, const std::string& authorPomar)
{
    TvClaimTarget target;
    target.complainType = "forum";
    target.forumId = forumId;
    target.pomar = authorPomar;
    return target;
}

TvClaimTarget TvClaimTarget::album(const std::string& pomar)
{
    TvClaimTarget target;
    target.complainType = "album";
    target.pomar = pomar;
    return target;
}

TvClaimTarget TvClaimTarget::member(const std::string& pomar)
{
    TvClaimTarget target;
    target.complainType = "member";
    target.pomar = pomar;
    return target;
}

TvClaimTarget TvClaimTarget::group(const std::string& groupId)
{
    TvClaimTarget target;
    target.complainType = "group";
    target.groupId = groupId;
    return target;
}

// Only non-empty keys are sent. Example: topic(42, "A100") gives {"content": reason,
// "complainType": "forum", "forumId": 42, "pomar": "A100"}, with no "groupId".
platform::Json TvClaimTarget::parameters(const std::string& reason) const
{
    platform::Json parameters{{"content", reason}};
    if (!complainType.empty()) {
        parameters["complainType"] = complainType;
    }
    if (forumId) {
        parameters["forumId"] = *forumId;
    }
    if (!pomar.empty()) {
        parameters["pomar"] = pomar;
    }
    if (!groupId.empty()) {
        parameters["groupId"] = groupId;
    }
    return parameters;
}

void TvClaimTools::claim(const TvClaimTarget& target)
{
    // The target is copied into the callback so it outlives the caller's value; an index outside
    // 0..3 sends nothing.
    TvInteraction::current()->showActionSheet("举报", "请选择举报原因", reasons(), "取消", [target](int index) {
        if (index >= 0 && index < static_cast<int>(reasons().size())) {
            startClaimsWithContent(reasons()[index], target);
        }
    });
}

void TvClaimTools::sendClaim(const std::string& reason, const TvClaimTarget& target,
                             std::function<void(const platform::Json& reply)> success,
                             std::function<void(const platform::HttpError& error)> failure)
{
    TvHttpTool::requestPOSTWithURL("complaint/complain", target.parameters(reason), std::move(success),
                                   std::move(failure));
}

void TvClaimTools::startClaimsWithContent(const std::string& reason, const TvClaimTarget& target)
{
    // The interaction is captured, so both callbacks hide the hud on the same object that showed
    // it.
    auto ui = TvInteraction::current();
    ui->showHud("正在举报...");
    sendClaim(
        reason, target,
        [ui](const platform::Json& reply) {
            // An accepted report gets the confirmation alert; a refusal shows the service's
            // "message", or an empty hint when there is none.
            if (TvReply::isSuccess(reply)) {
                ui->showAlert("提示", "你的举报已提交审核,我们会在24小时之内尽快处理,感谢你的支持", "确定");
            } else {
                ui->showHint(TvReply::text(reply, "message").value_or(""));
            }
            ui->hideHud();
        },
        [ui](const platform::HttpError& error) {
            ui->hideHud();
            ui->showHint(error.description);
        });
}

// Blocks first, then unfollows only when the member is in the following table. The hud covers the
// block alone and is hidden before the unfollow request.
void TvClaimTools::blockSbWithFriendData(const FriendData& record, Success success, Failure faile)
{
    auto ui = TvInteraction::current();
    ui->showHud(Localized("wait"));
    // An absent account name or member number is passed on as "".
    std::string hxKey = record.hxKey.value_or("");
    std::string pomar = record.pomar.value_or("");
    TvImBridge::current()->blockImBuddy(hxKey, [ui, hxKey, pomar, success, faile](const platform::ImErrorOpt& error) {
        ui->hideHud();
        if (error) {
            ui->showHint(error->description);
            if (faile) {
                faile(TvClaimFailure{error, std::nullopt, std::nullopt});
            }
            return;
        }
        // A member who is not followed is done after the block alone.
        if (!TvTools::isMemberOfFollowingPeopleWithHxKey(hxKey)) {
            if (success) {
                success(true);
            }
            return;
        }
        // Type 1 is an unfollow, which needs no record, so null is passed.
        TvTools::addOrDeleteLocalFollowingPeopleByPomarStr(
            pomar, 1, nullptr,
            [ui, success, faile](bool done, const std::optional<std::string>& message) {
                if (done) {
                    if (success) {
                        success(true);
                    }
                    return;
                }
                ui->showHint(message.value_or(""));
                if (faile) {
                    faile(TvClaimFailure{std::nullopt, std::nullopt, message.value_or("")});
                }
            },
            [ui, faile](const platform::HttpError& httpError) {
                ui->showHint(httpError.description);
                if (faile) {
                    faile(TvClaimFailure{std::nullopt, httpError, std::nullopt});
                }
            });
    });
}

// Same reporting as the block, without the unfollow step.
void TvClaimTools::unBlockSbWithhxKey(const std::string& hxKey, Success success, Failure faile)
{
    auto ui = TvInteraction::current();
    ui->showHud(Localized("wait"));
    TvImBridge::current()->unblockImBuddy(hxKey, [ui, success, faile](const platform::ImErrorOpt& error) {
        ui->hideHud();
        if (error) {
            ui->showHint(error->description);
            if (faile) {
                faile(TvClaimFailure{error, std::nullopt, std::nullopt});
            }
            return;
        }
        if (success) {
            success(true);
        }
    });
}
