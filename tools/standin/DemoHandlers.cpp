#include "tools/standin/DemoHandlers.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/services/Crypto.h"
#include "tools/standin/DemoAlbum.h"
#include "tools/standin/DemoApplications.h"
#include "tools/standin/DemoCards.h"
#include "tools/standin/DemoCertification.h"
#include "tools/standin/DemoEditors.h"
#include "tools/standin/DemoComments.h"
#include "tools/standin/DemoColumns.h"
#include "tools/standin/DemoFloorPage.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/DemoFriends.h"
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
#include "tools/standin/DemoTopicDetail.h"
#include "tools/standin/DemoUnreached.h"
#include "tools/standin/StandinService.h"

using standin::DemoMember;
using standin::refuse;
using standin::succeed;

namespace {

std::string hexMd5(const std::string& text, bool upper)
{
    return platform::crypto::hex(platform::crypto::md5(text), upper);
}

struct Account {
    std::string pomar;
    std::string passwordMd5;  // upper-case MD5 of the password
    std::string token;
    std::string userName;
};

constexpr int kFirstRegisteredPomar = 20481;
// Whom the demo account follows when a run starts.
const char* const kInitialFollows[] = {"100002", "100003"};

// What the stand-in service knows during one run: the accounts (kept in the
// state folder when there is one) and who follows whom.
struct DemoWorld {
    std::mutex mutex;
    std::string stateFile;
    std::map<std::string, Account> byPhone;
    int nextPomar = kFirstRegisteredPomar;
    std::map<std::string, std::set<std::string>> follows;  // member number -> followed member numbers
    std::string uploadFolder;  // pictures uploaded during runs, served at "/uploads/"
    int uploads = 0;

    DemoWorld()
    {
        const DemoMember& demo = standin::demoMembers().front();
        byPhone[demo.tel] = Account{demo.pomar, hexMd5("123456", true), "demo-token-" + demo.pomar, demo.userName};
        follows = standin::demoMemberFollows();
        follows[demo.pomar] = {std::begin(kInitialFollows), std::end(kInitialFollows)};
    }

    void load()
    {
        std::ifstream file(stateFile);
        if (!file) {
            return;
        }
        std::stringstream text;
        text << file.rdbuf();
        auto state = platform::Json::parse(text.str(), nullptr, false);
        if (state.is_discarded() || !state.is_object() || !state.contains("accounts") ||
            !state["accounts"].is_array()) {
            // Kept aside for a look, not overwritten by the next save.
            std::error_code ec;
            std::filesystem::rename(stateFile, stateFile + ".damaged", ec);
            platform::debugLog(platform::LogLevel::Warning,
                               "standin: %s is not a state file; moved to %s.damaged, starting afresh",
                               stateFile.c_str(), stateFile.c_str());
            return;
        }
        for (const auto& entry : state["accounts"]) {
            if (!entry.is_object()) {
                continue;
            }
            auto text = [&entry](const char* key) {
                auto it = entry.find(key);
                return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
            };
            std::string phone = text("phone");
            Account account{text("pomar"), text("passwordMd5"), text("token"), text("userName")};
            if (phone.empty() || account.pomar.empty() || account.passwordMd5.empty()) {
                continue;
            }
            byPhone[phone] = account;
        }
        if (auto it = state.find("nextPomar"); it != state.end() && it->is_number_integer()) {
            nextPomar = std::max(nextPomar, it->get<int>());
        }
    }

    // Written whole to a new file, then moved over the old one.
    void save() const
    {
        if (stateFile.empty()) {
            return;
        }
        platform::Json accounts = platform::Json::array();
        for (const auto& [phone, account] : byPhone) {
            accounts.push_back({{"phone", phone},
                                {"pomar", account.pomar},
                                {"passwordMd5", account.passwordMd5},
                                {"token", account.token},
                                {"userName", account.userName}});
        }
        platform::Json state = {{"accounts", accounts}, {"nextPomar", nextPomar}};
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(stateFile).parent_path(), ec);
        const std::string temporary = stateFile + ".new";
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << state.dump(2);
            if (!out) {
                platform::debugLog(platform::LogLevel::Warning, "standin: cannot write %s", temporary.c_str());
                return;
            }
        }
        std::filesystem::rename(temporary, stateFile, ec);
        if (ec) {
            platform::debugLog(platform::LogLevel::Warning, "standin: cannot keep %s: %s", stateFile.c_str(),
                               ec.message().c_str());
        }
    }

    const Account* accountOfToken(const std::string& token, std::string* phone = nullptr) const
    {
        for (const auto& [p, account] : byPhone) {
            if (!token.empty() && account.token == token) {
                if (phone) {
                    *phone = p;
                }
                return &account;
            }
        }
        return nullptr;
    }

    // The member a request acts for: the one of its token, else the demo account.
    std::string memberOf(const standin::ServiceRequest& request) const
    {
        const Account* account = accountOfToken(request.header("token"));
        return account ? account->pomar : standin::demoMembers().front().pomar;
    }

    int followerCount(const std::string& pomar) const
    {
        int count = 0;
        for (const auto& [who, followed] : follows) {
            count += followed.count(pomar) ? 1 : 0;
        }
        return count;
    }

    // A member's profile with the counts of this run.
    platform::Json memberRecord(const DemoMember& member) const
    {
        platform::Json record = standin::demoMemberRecord(member);
        auto it = follows.find(member.pomar);
        record["attentionCount"] = std::to_string(it == follows.end() ? 0 : it->second.size());
        record["fansCount"] = member.fansCount + followerCount(member.pomar);
        return record;
    }

    platform::Json accountRecord(const std::string& phone, const Account& account) const
    {
        if (const DemoMember* member = standin::demoMemberByPomar(account.pomar)) {
            platform::Json record = memberRecord(*member);
            record["message"] = account.token;
            record["tel"] = phone;
            return record;
        }
        auto it = follows.find(account.pomar);
        return platform::Json{
            {"gender", "1"},
            {"userName", account.userName},
            {"realName", ""},
            {"hxKey", standin::demoHxKey(account.pomar)},
            {"message", account.token},
            {"userImg", ""},
            {"img", ""},
            {"tel", phone},
            {"ranking", 0},
            {"pomar", account.pomar},
            {"occupation", ""},
            {"signature", ""},
            {"labels", platform::Json::array()},
            {"attentionCount", std::to_string(it == follows.end() ? 0 : it->second.size())},
            {"fansCount", followerCount(account.pomar)},
            {"birthday", ""},
            {"age", ""},
            {"constellation", ""},
            {"emotionStage", "1"},
        };
    }

    // A profile by number or account name: demo members and accounts of the run.
    platform::Json recordOf(const std::string& pomar, const std::string& hxKey) const
    {
        const DemoMember* member = !pomar.empty() ? standin::demoMemberByPomar(pomar) : nullptr;
        if (!member && !hxKey.empty()) {
            member = standin::demoMemberByHxKey(hxKey);
        }
        if (member) {
            return memberRecord(*member);
        }
        for (const auto& [phone, account] : byPhone) {
            if ((!pomar.empty() && account.pomar == pomar) ||
                (pomar.empty() && !hxKey.empty() && standin::demoHxKey(account.pomar) == hxKey)) {
                platform::Json record = accountRecord(phone, account);
                record["message"] = "";
                return record;
            }
        }
        return nullptr;
    }

    bool knows(const std::string& pomar) const { return !recordOf(pomar, {}).is_null(); }

    // Keeps an uploaded picture with the uploads; its address, or "" when it cannot be kept.
    std::string keepUpload(const std::string& member, const std::string& content)
    {
        if (uploadFolder.empty()) {
            return {};
        }
        const bool png = content.rfind("\x89PNG", 0) == 0;
        std::string name;
        do {
            name = member + "-" + std::to_string(++uploads) + (png ? ".png" : ".jpg");
        } while (std::filesystem::exists(uploadFolder + "/" + name));
        std::ofstream out(uploadFolder + "/" + name, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return out ? standin::demoServiceURL("uploads/" + name) : std::string();
    }
};

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

}  // namespace

void installDemoHandlers(standin::StandinService& service, const std::string& stateFolder)
{
    auto world = std::make_shared<DemoWorld>();
    if (!stateFolder.empty()) {
        world->stateFile = stateFolder + "/accounts.json";
        world->load();
    }
    using Request = standin::ServiceRequest;
    using Json = platform::Json;

    if (!stateFolder.empty()) {
        world->uploadFolder = stateFolder + "/uploads";
        std::error_code ec;
        std::filesystem::create_directories(world->uploadFolder, ec);
        if (!service.serveFolder("/uploads", world->uploadFolder)) {
            world->uploadFolder.clear();
        }
    }

    // A new avatar: kept with the uploads and answered with its address on
    // the service host. Without a place to keep it, the member's demo avatar.
    service.setHandler("home/info/change/head", [world](const Request& request, Json& reply) {
        std::lock_guard lock(world->mutex);
        const std::string member = world->memberOf(request);
        if (request.files.empty()) {
            refuse(reply, "请选择头像");
            return;
        }
        std::string url = world->keepUpload(member, request.files.front().content);
        if (url.empty()) {
            const DemoMember* demo = standin::demoMemberByPomar(member);
            url = (demo ? *demo : standin::demoMembers().front()).avatarURL();
        }
        reply = {{"success", 1}, {"code", 1}, {"message", url}, {"data", Json::object()}};
    });

    // Pictures of replies and topics: kept with the uploads, answered with their addresses joined by ",".
    service.setHandler("home/login/index", [world](const Request& request, Json& reply) {
        std::lock_guard lock(world->mutex);
        auto it = world->byPhone.find(request.parameter("staffCode"));
        if (it == world->byPhone.end()) {
            refuse(reply, "该手机号尚未注册");
            return;
        }
        if (it->second.passwordMd5 != request.parameter("password")) {
            refuse(reply, "密码错误");
            return;
        }
        succeed(reply, world->accountRecord(it->first, it->second), it->second.token);
    });

    service.setHandler("home/register/newConfirm", [world](const Request& request, Json& reply) {
        std::lock_guard lock(world->mutex);
        const std::string phone = request.parameter("no");
        if (phone.empty() || world->byPhone.count(phone)) {
            refuse(reply, phone.empty() ? "请输入手机号码" : "该手机号已注册");
            return;
        }
        Account account;
        account.pomar = std::to_string(world->nextPomar++);
        account.passwordMd5 = hexMd5(request.parameter("pwd"), true);
        account.token = "demo-token-" + account.pomar;
        account.userName = request.parameter("userName");
        world->byPhone[phone] = account;
        world->save();
        succeed(reply, world->accountRecord(phone, account), account.token);
    });

    service.setHandler("home/fp/change", [world](const Request& request, Json& reply) {
        std::lock_guard lock(world->mutex);
        auto it = world->byPhone.find(request.parameter("no"));
        if (it == world->byPhone.end()) {
            refuse(reply, "该手机号尚未注册");
            return;
        }
        it->second.passwordMd5 = hexMd5(request.parameter("new"), true);
        world->save();
        succeed(reply, Json::object(), "修改成功");
    });

    service.setHandler("home/info/change/pwd", [world](const Request& request, Json& reply) {
        std::lock_guard lock(world->mutex);
        std::string phone;
        if (!world->accountOfToken(request.header("token"), &phone)) {
            refuse(reply, "请重新登录");
            return;
        }
        Account& account = world->byPhone[phone];
        if (account.passwordMd5 != request.parameter("old")) {
            refuse(reply, "原密码错误");
            return;
        }
        account.passwordMd5 = hexMd5(request.parameter("new"), true);
        world->save();
        succeed(reply, Json::object(), "修改成功");
    });

    // The followed users of a member (the one named, else the requester).
    service.setHandler("attention/list", [world](const Request& request, Json& reply) {
        std::lock_guard lock(world->mutex);
        std::string pomar = request.parameter("pomar");
        if (pomar.empty()) {
            pomar = world->memberOf(request);
        }
        Json list = Json::array();
        if (auto it = world->follows.find(pomar); it != world->follows.end()) {
            for (const auto& followed : it->second) {
                Json record = world->recordOf(followed, {});
                if (!record.is_null()) {
                    list.push_back(std::move(record));
                }
            }
        }
        succeed(reply, std::move(list));
    });

    service.setHandler("attention/add", [world](const Request& request, Json& reply) {
        std::lock_guard lock(world->mutex);
        const std::string member = world->memberOf(request);
        const std::string other = request.parameter("friend");
        if (other.empty() || !world->knows(other)) {
            refuse(reply, "该用户不存在");
            return;
        }
        if (other == member) {
            refuse(reply, "不能关注自己");
            return;
        }
        world->follows[member].insert(other);
        succeed(reply, Json::object(), "关注成功");
    });

    service.setHandler("attention/del", [world](const Request& request, Json& reply) {
        std::lock_guard lock(world->mutex);
        const std::string member = world->memberOf(request);
        world->follows[member].erase(request.parameter("friend"));
        succeed(reply, Json::object(), "已取消关注");
    });

    service.setHandler("pomar/user/query", [world](const Request& request, Json& reply) {
        std::lock_guard lock(world->mutex);
        Json record = world->recordOf(request.parameter("pomar"), request.parameter("hxKey"));
        if (record.is_null()) {
            refuse(reply, "该用户不存在");
            return;
        }
        succeed(reply, std::move(record));
    });

    service.setHandler("friend/usersInfo", [world](const Request& request, Json& reply) {
        std::lock_guard lock(world->mutex);
        Json list = Json::array();
        for (const auto& name : split(request.parameter("hxkeys"), ',')) {
            Json record = world->recordOf({}, name);
            if (!record.is_null()) {
                list.push_back(std::move(record));
            }
        }
        succeed(reply, std::move(list));
    });

    // The forum's topics, kept in their own file, publishing into them (with the
    // pictures' uploads) and the topic page's replies.
    standin::installDemoPublish(service, standin::installDemoForum(service), world->uploadFolder,
                                [world](const Request& request) {
                                    std::lock_guard lock(world->mutex);
                                    return world->memberOf(request);
                                });
    standin::installDemoFloorPage(service, standin::demoForumStore(service), standin::installDemoTopicDetail(service));
    standin::installDemoReports(service);
    standin::installDemoHome(service);
    standin::installDemoNews(service);
    standin::installDemoColumns(service);
    standin::installDemoAlbum(service, [world](const Request& r) { std::lock_guard lock(world->mutex); return world->memberOf(r); });
    standin::installDemoMe(service);
    standin::installDemoSections(service);
    standin::installDemoApplications(service);
    standin::installDemoMemberProfile(service, [world](const std::string& pomar) { std::lock_guard lock(world->mutex); return world->recordOf(pomar, {}); });
    standin::installDemoEditors(service);
    standin::installDemoImpressions(service);
    standin::installDemoPickers(service);
    standin::installDemoComments(service, [world](const Request& r) { std::lock_guard lock(world->mutex); return world->memberOf(r); });
    standin::installDemoCards(service);
    standin::installDemoQuestionnaire(service);
    standin::installDemoSearch(service, [world](const Request& r) { std::lock_guard lock(world->mutex); return world->memberOf(r); });
    standin::installDemoImpressionApplication(service, [world](const Request& r) { std::lock_guard lock(world->mutex); return world->memberOf(r); });
    standin::installDemoCertification(service, world->uploadFolder, [world](const Request& r) { std::lock_guard lock(world->mutex); return world->memberOf(r); });
    standin::installDemoOlderImpressions(service);
    standin::installDemoUnreached(service);
}
