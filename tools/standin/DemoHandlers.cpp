#include "tools/standin/DemoHandlers.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/Json.h"
#include "platform/services/Crypto.h"
#include "tools/standin/StandinService.h"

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

// The accounts of one run of the stand-in service.
struct DemoAccounts {
    std::mutex mutex;
    std::map<std::string, Account> byPhone;
    int nextPomar = 20481;

    DemoAccounts()
    {
        byPhone["13800138000"] = Account{"10086", hexMd5("123456", true), "demo-token-10086", "林小月"};
    }

    std::string phoneOfToken(const std::string& token)
    {
        for (const auto& [phone, account] : byPhone) {
            if (!token.empty() && account.token == token) {
                return phone;
            }
        }
        return {};
    }
};

platform::Json userRecord(const std::string& phone, const Account& account)
{
    const bool demo = account.pomar == "10086";
    platform::Json record = {
        {"gender", demo ? "2" : "1"},
        {"userName", account.userName},
        {"realName", demo ? "林月" : ""},
        {"hxKey", hexMd5(account.pomar, false) + "vz"},
        {"message", account.token},
        {"userImg", ""},
        {"img", demo ? "http://img.lunavy.app/avatar/10086.jpg" : ""},
        {"tel", phone},
        {"ranking", demo ? 128 : 0},
        {"pomar", account.pomar},
        {"occupation", demo ? "产品经理" : ""},
        {"signature", demo ? "周末喜欢去西湖边骑车" : ""},
        {"labels", demo ? platform::Json::array({"摄影", "旅行", "烘焙"}) : platform::Json::array()},
        {"attentionCount", demo ? "12" : "0"},
        {"fansCount", demo ? 36 : 0},
        {"birthday", demo ? "1993-05-20" : ""},
        {"age", demo ? "31" : ""},
        {"constellation", demo ? "金牛座" : ""},
        {"emotionStage", "1"},
    };
    return record;
}

void refuse(platform::Json& reply, const std::string& message)
{
    reply = {{"success", 0}, {"code", 0}, {"message", message}, {"data", nullptr}};
}

}  // namespace

void installDemoHandlers(standin::StandinService& service)
{
    auto accounts = std::make_shared<DemoAccounts>();

    service.setHandler("home/login/index", [accounts](const standin::ServiceRequest& request, platform::Json& reply) {
        std::lock_guard lock(accounts->mutex);
        auto it = accounts->byPhone.find(request.parameter("staffCode"));
        if (it == accounts->byPhone.end()) {
            refuse(reply, "该手机号尚未注册");
            return;
        }
        if (it->second.passwordMd5 != request.parameter("password")) {
            refuse(reply, "密码错误");
            return;
        }
        reply = {{"success", 1}, {"code", 1}, {"message", it->second.token},
                 {"data", userRecord(it->first, it->second)}};
    });

    service.setHandler("home/register/newConfirm",
                       [accounts](const standin::ServiceRequest& request, platform::Json& reply) {
                           std::lock_guard lock(accounts->mutex);
                           const std::string phone = request.parameter("no");
                           if (phone.empty() || accounts->byPhone.count(phone)) {
                               refuse(reply, phone.empty() ? "请输入手机号码" : "该手机号已注册");
                               return;
                           }
                           Account account;
                           account.pomar = std::to_string(accounts->nextPomar++);
                           account.passwordMd5 = hexMd5(request.parameter("pwd"), true);
                           account.token = "demo-token-" + account.pomar;
                           account.userName = request.parameter("userName");
                           accounts->byPhone[phone] = account;
                           reply = {{"success", 1}, {"code", 1}, {"message", account.token},
                                    {"data", userRecord(phone, account)}};
                       });

    service.setHandler("home/fp/change", [accounts](const standin::ServiceRequest& request, platform::Json& reply) {
        std::lock_guard lock(accounts->mutex);
        auto it = accounts->byPhone.find(request.parameter("no"));
        if (it == accounts->byPhone.end()) {
            refuse(reply, "该手机号尚未注册");
            return;
        }
        it->second.passwordMd5 = hexMd5(request.parameter("new"), true);
        reply = {{"success", 1}, {"code", 1}, {"message", "修改成功"}, {"data", platform::Json::object()}};
    });

    service.setHandler("home/info/change/pwd",
                       [accounts](const standin::ServiceRequest& request, platform::Json& reply) {
                           std::lock_guard lock(accounts->mutex);
                           auto it = accounts->byPhone.find(accounts->phoneOfToken(request.header("token")));
                           if (it == accounts->byPhone.end()) {
                               refuse(reply, "请重新登录");
                               return;
                           }
                           if (it->second.passwordMd5 != request.parameter("old")) {
                               refuse(reply, "原密码错误");
                               return;
                           }
                           it->second.passwordMd5 = hexMd5(request.parameter("new"), true);
                           reply = {{"success", 1}, {"code", 1}, {"message", "修改成功"},
                                    {"data", platform::Json::object()}};
                       });
}
