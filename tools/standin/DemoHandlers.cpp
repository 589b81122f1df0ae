#include "tools/standin/DemoHandlers.h"

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AccountRules.h"
#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/core/Log.h"
#include "tools/standin/DemoAlbum.h"
#include "tools/standin/DemoApplications.h"
#include "tools/standin/DemoCards.h"
#include "tools/standin/DemoClientReports.h"
#include "tools/standin/DemoCertification.h"
#include "tools/standin/DemoCodes.h"
#include "tools/standin/DemoEditors.h"
#include "tools/standin/DemoComments.h"
#include "tools/standin/DemoColumns.h"
#include "tools/standin/DemoFloorPage.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/DemoHome.h"
#include "tools/standin/DemoImpressions.h"
#include "tools/standin/DemoNews.h"
#include "tools/standin/DemoOlderImpressions.h"
#include "tools/standin/DemoMe.h"
#include "tools/standin/DemoMemberProfile.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoPickers.h"
#include "tools/standin/DemoPublish.h"
#include "tools/standin/DemoQuestionnaire.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoReports.h"
#include "tools/standin/DemoSections.h"
#include "tools/standin/DemoSearch.h"
#include "tools/standin/DemoTextBounds.h"
#include "tools/standin/DemoTopicDetail.h"
#include "tools/standin/DemoUnreached.h"
#include "tools/standin/DemoWeChat.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

using standin::DemoCodes;
using standin::DemoWorld;
using standin::refuse;
using standin::succeed;

namespace {

// What the service says of a code that is not one it sent to the number.
constexpr const char* kCodeRefusal = "验证码错误或已失效，请重新获取验证码";
constexpr const char* kPasswordRefusal = "请输入6-20个字符";
// What the service says of a WeChat code it did not give, or gave before.
constexpr const char* kWeChatRefusal = "微信授权已失效，请重新授权";

using Request = standin::ServiceRequest;
using Json = platform::Json;

// What the families of handlers below share.
struct Family {
    standin::StandinService& service;
    std::shared_ptr<DemoWorld> world;
    // The SMS codes: a registration's to any mobile number, a reset's to the number of an account.
    std::shared_ptr<DemoCodes> codes;
};

// The passwords the path's preparation hashed for the request (outside every
// lock), or those `make` hashes now for a request that came without them.
template <class Make>
DemoWorld::PreparedPasswords preparedOf(const Request& request, Make make)
{
    if (const auto* prepared = std::any_cast<DemoWorld::PreparedPasswords>(&request.prepared)) {
        return *prepared;
    }
    return make();
}

// A login's or registration's reply: the account's record, its new token as the message.
void answerAccount(Json& reply, Json record)
{
    const std::string token = record.value("message", std::string());
    succeed(reply, std::move(record), token);
}

// A new avatar (a picture that decodes): kept with the uploads, answered
// with its address on the service host and shown from then on wherever
// the member is, in place of the one before (which goes unless something
// else shows it). Without a place to keep it, the member's demo avatar.
void installAvatar(const Family& family)
{
    family.service.setMemberUploadHandler(
        "home/info/change/head", [world = family.world](const Request& request, Json& reply) {
            const std::string member = standin::requester(request);
            if (request.files.empty()) {
                refuse(reply, "请选择头像");
                return;
            }
            DemoWorld::Upload upload;
            const std::string refusal = world->keepUpload(member, request.files.front(), "", upload);
            std::string url = upload.url;
            if (!refusal.empty() && !world->uploadFolder().empty()) {
                refuse(reply, refusal);
                return;
            }
            if (url.empty()) {
                url = world->memberOrDemo(member).avatarURL();
            } else if (!world->replaceUploads("avatar:" + member, {url}) ||
                       !world->changeProfile(member, Json{{"avatar", url}})) {
                refuse(reply, standin::StandinService::kNotKeptMessage);
                return;
            }
            reply = {{"success", 1}, {"code", 1}, {"message", url}, {"data", Json::object()}};
        });
}

// A login by phone and password, its password hashed before the handler,
// in the turns of its number: a crowd of one number's logins holds no
// other's.
void installLogin(const Family& family)
{
    const auto prepare = [](const DemoWorld& world, const Request& request) {
        return world.prepareLogin(request.parameter("staffCode"), request.parameter("password"));
    };
    family.service.setPreparation(
        "home/login/index",
        [world = family.world, prepare](Request& request) { request.prepared = prepare(*world, request); },
        standin::StandinService::PictureWork::Checked, "staffCode");
    family.service.setHandler("home/login/index", [world = family.world, prepare](const Request& request, Json& reply) {
        Json record;
        const std::string refusal = world->login(request.parameter("staffCode"),
                                                 preparedOf(request, [&] { return prepare(*world, request); }), record);
        if (!refusal.empty()) {
            refuse(reply, refusal);
            return;
        }
        answerAccount(reply, std::move(record));
    });
}

// A login through WeChat needs the code WeChat gave the phone for an
// authorisation its member confirmed: good once, for a few minutes, and
// it logs in the member whose WeChat it is.
void installWeChatLogin(const Family& family)
{
    auto weChat = std::make_shared<standin::DemoWeChat>();
    standin::connectPhoneWeChat(weChat);
    family.service.setHandler("home/wechat/login", [world = family.world, weChat](const Request& request, Json& reply) {
        const std::string member = weChat->take(request.parameter("code"));
        Json record;
        const std::string refusal = member.empty() ? kWeChatRefusal : world->loginMember(member, record);
        if (!refusal.empty()) {
            refuse(reply, refusal);
            return;
        }
        answerAccount(reply, std::move(record));
    });
}

// The SMS codes: a registration's to any mobile number, a reset's to
// the number of an account (the older reset screen asks on "home/fp/msg").
void installCodes(const Family& family)
{
    family.service.setHandler("home/register/newIndex", [codes = family.codes](const Request& request, Json& reply) {
        const std::string phone = request.parameter("no");
        if (!account_rules::isMobileNumber(phone)) {
            refuse(reply, "请输入正确的手机号码");
            return;
        }
        reply = {{"success", 1}, {"code", 1}, {"message", codes->send(DemoCodes::Purpose::Registration, phone)},
                 {"data", nullptr}};
    });
    for (const char* path : {"home/fp/newMsg", "home/fp/msg"}) {
        family.service.setHandler(path, [world = family.world, codes = family.codes](const Request& request,
                                                                                     Json& reply) {
            const std::string phone = request.parameter("no");
            if (!account_rules::isMobileNumber(phone)) {
                refuse(reply, "请输入正确格式的手机号码");
                return;
            }
            if (!world->hasAccount(phone)) {
                refuse(reply, "该手机号尚未注册");
                return;
            }
            reply = {{"success", 1}, {"code", 1}, {"message", codes->send(DemoCodes::Purpose::Reset, phone)},
                     {"data", nullptr}};
        });
    }
}

// What a registration is refused for before its code is used ("" none):
// the checks that cost nothing.
std::string registrationRefusal(const Request& request, const DemoWorld& world)
{
    if (!account_rules::isMobileNumber(request.parameter("no"))) {
        return "请输入正确的手机号码";
    }
    if (!account_rules::isPasswordLength(request.parameter("pwd"))) {
        return kPasswordRefusal;
    }
    if (const char* refusal = standin::demoTextRefusal(request.parameter("userName"), standin::kDemoNameBound)) {
        return refusal;
    }
    return world.hasAccount(request.parameter("no")) ? "该手机号已注册" : "";
}

// A registration needs the code sent to its number, or three codes to
// that number for the waiver. Its password is hashed before the handler
// only for a request that passes every other check and whose code would be
// taken (the number's codes not spent): a wrong code costs no hash.
void installRegistration(const Family& family)
{
    family.service.setPreparation(
        "home/register/newConfirm",
        [world = family.world, codes = family.codes](Request& request) {
            const std::string phone = request.parameter("no");
            if (registrationRefusal(request, *world).empty() &&
                codes->wouldTake(DemoCodes::Purpose::Registration, phone, request.parameter("code"))) {
                request.prepared = world->prepareNewPassword(request.parameter("pwd"));
            }
        },
        standin::StandinService::PictureWork::Checked, "no");
    family.service.setHandler("home/register/newConfirm", [world = family.world, codes = family.codes](
                                                              const Request& request, Json& reply) {
        const std::string phone = request.parameter("no");
        if (const std::string refusal = registrationRefusal(request, *world); !refusal.empty()) {
            refuse(reply, refusal);
            return;
        }
        if (!codes->take(DemoCodes::Purpose::Registration, phone, request.parameter("code")) &&
            !codes->takeWaiver(phone)) {
            refuse(reply, kCodeRefusal);
            return;
        }
        Json record;
        const std::string refusal = world->registerAccount(
            phone, preparedOf(request, [&] { return world->prepareNewPassword(request.parameter("pwd")); }),
            request.parameter("userName"), record);
        if (!refusal.empty()) {
            refuse(reply, refusal);
            return;
        }
        answerAccount(reply, std::move(record));
    });
}

// What a reset is refused for before its code is used ("" none).
std::string resetRefusal(const Request& request, const DemoWorld& world)
{
    if (!account_rules::isMobileNumber(request.parameter("no"))) {
        return "请输入正确格式的手机号码";
    }
    if (!account_rules::isPasswordLength(request.parameter("new"))) {
        return kPasswordRefusal;
    }
    return world.hasAccount(request.parameter("no")) ? "" : "该手机号尚未注册";
}

// A reset needs the code sent to the account's number, once; its password
// is hashed before the handler only when that code would be taken.
void installReset(const Family& family)
{
    family.service.setPreparation(
        "home/fp/change",
        [world = family.world, codes = family.codes](Request& request) {
            if (resetRefusal(request, *world).empty() &&
                codes->wouldTake(DemoCodes::Purpose::Reset, request.parameter("no"), request.parameter("code"))) {
                request.prepared = world->prepareNewPassword(request.parameter("new"));
            }
        },
        standin::StandinService::PictureWork::Checked, "no");
    family.service.setHandler(
        "home/fp/change", [world = family.world, codes = family.codes](const Request& request, Json& reply) {
            const std::string phone = request.parameter("no");
            if (const std::string refusal = resetRefusal(request, *world); !refusal.empty()) {
                refuse(reply, refusal);
                return;
            }
            if (!codes->take(DemoCodes::Purpose::Reset, phone, request.parameter("code"))) {
                refuse(reply, kCodeRefusal);
                return;
            }
            const std::string refusal = world->resetPassword(
                phone, preparedOf(request, [&] { return world->prepareNewPassword(request.parameter("new")); }));
            if (!refusal.empty()) {
                refuse(reply, refusal);
                return;
            }
            succeed(reply, Json::object(), "修改成功");
        });
}

// A password changed by the member of the token, with her old one (its
// MD5) and the new one; her other sessions end. The password screen sends
// it on either path, with its own names for the two. Both are hashed before
// the handler; wrong old ones count towards the number's lock.
void installPasswordChanges(const Family& family)
{
    const std::pair<const char*, std::pair<const char*, const char*>> passwordChanges[] = {
        {"home/info/change/pwd", {"old", "new"}},
        {"secret/changePassword", {"oldPassword", "password"}},
    };
    for (const auto& [path, keys] : passwordChanges) {
        const auto prepare = [keys](const DemoWorld& world, const Request& request) {
            const std::string password = request.parameter(keys.second);
            return account_rules::isPasswordLength(password)
                       ? world.prepareChange(standin::requester(request), request.parameter(keys.first), password)
                       : DemoWorld::PreparedPasswords{};
        };
        family.service.setPreparation(
            path, [world = family.world, prepare](Request& request) { request.prepared = prepare(*world, request); });
        family.service.setMemberHandler(
            path, [world = family.world, keys, prepare](const Request& request, Json& reply) {
                if (!account_rules::isPasswordLength(request.parameter(keys.second))) {
                    refuse(reply, kPasswordRefusal);
                    return;
                }
                // The request's own token names the one session that goes on.
                const std::string refusal =
                    world->changePassword(standin::requester(request), request.header("token"),
                                          preparedOf(request, [&] { return prepare(*world, request); }));
                if (!refusal.empty()) {
                    refuse(reply, refusal);
                    return;
                }
                succeed(reply, Json::object(), "修改成功");
            });
    }
}

// Following: the followed users of a member (the one named, else the
// requester), a follow and its end.
void installFollows(const Family& family)
{
    family.service.setHandler("attention/list", [world = family.world](const Request& request, Json& reply) {
        const std::string viewer = standin::requester(request);
        const std::string pomar = request.parameter("pomar").empty() ? viewer : request.parameter("pomar");
        if (pomar.empty()) {
            refuse(reply, standin::StandinService::kLoginFirst);
            return;
        }
        Json list = Json::array();
        for (const auto& followed : world->followed(pomar)) {
            Json record = world->record(followed, viewer);
            if (!record.is_null()) {
                list.push_back(std::move(record));
            }
        }
        succeed(reply, std::move(list));
    });
    family.service.setMemberHandler("attention/add", [world = family.world](const Request& request, Json& reply) {
        const std::string refusal = world->follow(standin::requester(request), request.parameter("friend"));
        if (!refusal.empty()) {
            refuse(reply, refusal);
            return;
        }
        succeed(reply, Json::object(), "关注成功");
    });
    family.service.setMemberHandler("attention/del", [world = family.world](const Request& request, Json& reply) {
        if (!world->unfollow(standin::requester(request), request.parameter("friend"))) {
            refuse(reply, standin::StandinService::kNotKeptMessage);
            return;
        }
        succeed(reply, Json::object(), "已取消关注");
    });
}

// A member's record by number or chat account, and several by chat account.
void installMemberRecords(const Family& family)
{
    family.service.setHandler("pomar/user/query", [world = family.world](const Request& request, Json& reply) {
        const std::string pomar = request.parameter("pomar");
        const std::string viewer = standin::requester(request);
        Json record = !pomar.empty() ? world->record(pomar, viewer) : Json(nullptr);
        if (record.is_null()) {
            record = world->recordByHxKey(request.parameter("hxKey"), viewer);
        }
        if (record.is_null()) {
            refuse(reply, "该用户不存在");
            return;
        }
        succeed(reply, std::move(record));
    });
    family.service.setHandler("friend/usersInfo", [world = family.world](const Request& request, Json& reply) {
        Json list = Json::array();
        for (const auto& name : request.list("hxkeys")) {
            Json record = world->recordByHxKey(name, standin::requester(request));
            if (!record.is_null()) {
                list.push_back(std::move(record));
            }
        }
        succeed(reply, std::move(list));
    });
}

// The forum's topics, publishing into them (with the pictures' uploads),
// the topic page's floors and replies, the floor page and the notices.
void installForumParts(const Family& family)
{
    auto& service = family.service;
    auto forum = standin::installDemoForum(service, family.world);
    standin::installDemoPublish(service, forum, family.world);
    standin::installDemoFloorPage(service, forum, standin::installDemoTopicDetail(service, forum, family.world),
                                  family.world);
    standin::installDemoSections(service, forum);
}

// Every other part of the demo, each installing its own handlers.
void installOtherParts(const Family& family)
{
    auto& service = family.service;
    const auto& world = family.world;
    standin::installDemoHome(service, world);
    standin::installDemoNews(service, world);
    standin::installDemoColumns(service, world);
    standin::installDemoAlbum(service, world);
    standin::installDemoReports(service, world);
    standin::installDemoMe(service, world);
    standin::installDemoApplications(service, world);
    standin::installDemoMemberProfile(service, world);
    standin::installDemoEditors(service, world);
    standin::installDemoImpressions(service, world);
    standin::installDemoPickers(service, world);
    standin::installDemoComments(service, world);
    standin::installDemoCards(service);
    standin::installDemoQuestionnaire(service, world);
    standin::installDemoSearch(service, world);
    standin::installDemoImpressionApplication(service, world);
    standin::installDemoCertification(service, world);
    standin::installDemoOlderImpressions(service, world);
    standin::installDemoUnreached(service, world);
    standin::installDemoClientReports(service, world);
}

// The pictures of the upload paths are encoded again before their handler,
// outside every lock (DemoWorld::prepareUploads), a few requests at once;
// before that, none of a member's whose quota is full is decoded.
void installUploadPreparations(const Family& family)
{
    for (const char* path : {"home/info/change/head", "img/uploads", "img/upload"}) {
        family.service.setPreparation(
            path, [world = family.world](Request& request) { world->prepareUploads(request.files); },
            standin::StandinService::PictureWork::EncodedAgain);
        // A member whose uploads fill her quota has none of her pictures decoded.
        family.service.setUploadCheck(path, [world = family.world](const Request& request) {
            const size_t pictures = std::count_if(request.files.begin(), request.files.end(),
                                                  [](const standin::UploadedFile& file) { return file.pixelWidth > 0; });
            return pictures > 0 ? world->uploadRoomRefusal(standin::requester(request), pictures) : std::string();
        });
    }
}

// Every field of the demo's requests that is a list of names (comma
// separated), each read by the service before its handler: its repeats
// dropped, a list longer than StandinService::kListLimit refused.
void installLists(const Family& family)
{
    constexpr std::pair<const char*, const char*> kLists[] = {
        {"friend/usersInfo", "hxkeys"},  // a group's members, the buddy list
        {"forum/allTypeList", "forumType"}, {"pomar/user/query2", "labels"}, {"home/info/change/label", "label"},
        {"friend/album/add", "imgs"},       {"forum/publish", "imgs"},       {"forumReply/publish", "imgs"},
        {"impressApi/add", "imgs"},
    };
    for (const auto& [path, field] : kLists) {
        family.service.setLists(path, {field});
    }
}

// The families of handlers, in the order they are installed.
constexpr void (*kFamilies[])(const Family&) = {
    installAvatar,          installLogin,   installWeChatLogin,   installCodes,      installRegistration, installReset,
    installPasswordChanges, installFollows, installMemberRecords, installForumParts, installOtherParts,
    installUploadPreparations,
};

}  // namespace

std::shared_ptr<DemoWorld> installDemoHandlers(standin::StandinService& service, const std::string& stateFolder)
{
    auto world = std::make_shared<DemoWorld>(stateFolder);
    // The bodies of requests past their buffer wait in the state folder too.
    if (!stateFolder.empty()) {
        service.setSpoolFolder(stateFolder + "/spool");
    }
    // The demo's parts made in the first run are written at once.
    platform::JsonRowStore::Batch firstRows(world->store());
    // A request whose changes cannot be written leaves the world as the store has it.
    service.keepRequestsWhole(world->store(), [weak = std::weak_ptr<DemoWorld>(world)] {
        if (auto world = weak.lock()) {
            world->reload();
        }
    });
    // A member is found only by looking her token up.
    service.setMemberLookup([weak = std::weak_ptr<DemoWorld>(world)](const std::string& token) {
        auto world = weak.lock();
        return world ? world->memberOfToken(token) : std::string();
    });
    if (!world->uploadFolder().empty()) {
        service.serveFolder("/uploads", world->uploadFolder());
    }
    // Private uploads (certification photos) are served by their random names only.
    if (!world->privateFolder().empty()) {
        service.serveFolder(std::string("/") + DemoWorld::kPrivateUploads, world->privateFolder());
    }
    const Family family{service, world, std::make_shared<DemoCodes>()};
    for (const auto install : kFamilies) {
        install(family);
    }
    installLists(family);
    if (!firstRows.commit()) {
        // Each part goes on from the starting rows it holds in memory; a later
        // run that can write them makes them again.
        platform::debugLog(platform::LogLevel::Warning,
                           "standin: the demo's starting rows could not be kept; this run keeps them in memory only");
    }
    // Every part told what it shows: the uploads are settled.
    world->settleUploadsAtStart();
    return world;
}
