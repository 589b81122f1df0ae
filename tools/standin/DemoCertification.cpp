#include "tools/standin/DemoCertification.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/graphics/Image.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

struct Certification {
    std::string realName = "1";
    std::string realNameUrl = demoIdcardURL();
    std::string job = "0";
    std::string jobUrl;
};

struct Certifications {
    std::mutex mutex;
    std::string folder;
    int uploads = 0;
    std::map<std::string, Certification> byMember;
};

constexpr const char* kCertificationPart = "certification";

Json certificationRecord(const std::string& member, const Certification& state)
{
    return {{"autID", "1" + member},
            {"createTime", "2026-01-05 10:20:00"},
            {"lastUpdateTime", "2026-01-06 09:00:00"},
            {"status", "1"},
            {"remark", ""},
            {"pomar", member},
            {"realName", state.realName},
            {"realNameUrl", state.realNameUrl},
            {"job", state.job},
            {"jobUrl", state.jobUrl}};
}

}  // namespace

std::string demoIdcardURL()
{
    return demoServiceURL("pictures/certification/idcard.png");
}

void installDemoCertification(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    auto certifications = std::make_shared<Certifications>();
    auto store = world->store();
    auto load = [store](Certifications& certifications) {
        certifications.byMember.clear();
        for (const auto& [member, kept] : store->rows(kCertificationPart)) {
            Certification& state = certifications.byMember[member];
            state.realName = textMember(kept, "realName", state.realName);
            state.realNameUrl = textMember(kept, "realNameUrl", state.realNameUrl);
            state.job = textMember(kept, "job", state.job);
            state.jobUrl = textMember(kept, "jobUrl", state.jobUrl);
        }
    };
    load(*certifications);
    world->addReloader([load, weak = std::weak_ptr<Certifications>(certifications)] {
        if (auto certifications = weak.lock()) {
            std::lock_guard lock(certifications->mutex);
            load(*certifications);
        }
    });
    auto memberOf = [world](const ServiceRequest& request) { return world->memberOf(request); };
    const std::string uploadFolder = world->uploadFolder();
    if (!uploadFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(uploadFolder + "/certification", ec);
        if (!ec) {
            certifications->folder = uploadFolder + "/certification";
        }
    }

    service.setHandler("authentication/self", [certifications, memberOf](const ServiceRequest& request, Json& reply) {
        const std::string member = memberOf(request);
        std::lock_guard lock(certifications->mutex);
        reply = {{"success", 1},
                 {"code", 1},
                 {"message", "查询成功"},
                 {"data", certificationRecord(member, certifications->byMember[member])}};
    });

    service.setHandler("img/upload", [certifications](const ServiceRequest& request, Json& reply) {
        const UploadedFile* part = nullptr;
        for (const auto& file : request.files) {
            if (file.name == "img") {
                part = &file;
                break;
            }
        }
        if (!part) {
            refuse(reply, "请选择图片");
            return;
        }
        if (!platform::Image::fromData(part->content)) {
            refuse(reply, "图片格式不正确");
            return;
        }
        std::lock_guard lock(certifications->mutex);
        if (certifications->folder.empty()) {
            refuse(reply, "图片保存失败");
            return;
        }
        const std::string name = unusedUploadName(certifications->folder, "card", ".jpg", certifications->uploads);
        std::ofstream out(certifications->folder + "/" + name, std::ios::binary);
        out.write(part->content.data(), std::streamsize(part->content.size()));
        if (!out) {
            refuse(reply, "图片保存失败");
            return;
        }
        reply = {{"success", 1}, {"code", 1}, {"message", demoServiceURL("uploads/certification/" + name)}, {"data", nullptr}};
    });

    service.setHandler("home/info/change/authentication",
                       [certifications, memberOf, store](const ServiceRequest& request, Json& reply) {
                           const std::string realNameUrl = request.parameter("realNameUrl");
                           const std::string jobUrl = request.parameter("jobUrl");
                           if (realNameUrl.empty() && jobUrl.empty()) {
                               refuse(reply, "请上传证件照片");
                               return;
                           }
                           const std::string member = memberOf(request);
                           std::lock_guard lock(certifications->mutex);
                           Certification& state = certifications->byMember[member];
                           if (!realNameUrl.empty() && state.realName != "1") {
                               state.realName = "0";
                               state.realNameUrl = realNameUrl;
                           }
                           if (!jobUrl.empty() && state.job != "1") {
                               state.job = "0";
                               state.jobUrl = jobUrl;
                           }
                           store->put(kCertificationPart, member,
                                      Json{{"realName", state.realName},
                                           {"realNameUrl", state.realNameUrl},
                                           {"job", state.job},
                                           {"jobUrl", state.jobUrl}});
                           reply = {{"success", 1}, {"code", 1}, {"message", "申请成功"}, {"data", nullptr}};
                       });
}

}  // namespace standin
