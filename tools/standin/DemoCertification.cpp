/*
 * Keeps each member's certification in memory, mirrored to the world store's part "certification",
 * and answers the three certification requests from it. installDemoCertification loads the rows
 * and registers a reloader that repeats the load under the mutex. It then moves photos out of the
 * old public folder and tells the world which uploads each record shows. The lookup and
 * application handlers share the Certifications map under its mutex. An application writes the
 * store only after the world has agreed to show its photos.
 */
#include "tools/standin/DemoCertification.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

// A member without a stored row reads as real name "1" with the demo identity card, and job "0"
// with no photo.
struct Certification {
    std::string realName = "1";
    std::string realNameUrl = demoIdcardURL();
    std::string job = "0";
    std::string jobUrl;
};

struct Certifications {
    // Guards byMember against the handlers and the reloader running at the same time.
    std::mutex mutex;
    std::map<std::string, Certification> byMember;
};

constexpr const char* kCertificationPart = "certification";

// The times and status are fixed; autID is "1" followed by the member, so member "100005" gets
// "1100005".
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

// Only the four fields that the loader reads back are stored.
Json certificationRow(const Certification& state)
{
    return {{"realName", state.realName},
            {"realNameUrl", state.realNameUrl},
            {"job", state.job},
            {"jobUrl", state.jobUrl}};
}

// Card photos an older service kept under public addresses ("card-1.jpg",
// ...) move to the private uploads, under random names, and the public
// folder goes.
void hideOlderCardPhotos(Certifications& certifications, DemoWorld& world)
{
    // Without an upload folder, or once the old folder has been removed, there is nothing to move,
    // so later starts return here.
    const std::string oldFolder = world.uploadFolder() + "/certification";
    std::error_code ec;
    if (world.uploadFolder().empty() || !std::filesystem::is_directory(oldFolder, ec)) {
        return;
    }
    // Only addresses under the old public prefix are moved; any other address on record is left as
    // it is.
    const std::string oldPrefix = demoServiceURL("uploads/certification/");
    for (auto& [member, state] : certifications.byMember) {
        for (std::string* url : {&state.realNameUrl, &state.jobUrl}) {
            if (url->rfind(oldPrefix, 0) != 0) {
                continue;
            }
            // Only the last name in the address is used, so the file read always lies directly
            // inside the old folder.
            std::ifstream file(oldFolder + "/" + std::filesystem::path(url->substr(oldPrefix.size())).filename().string(),
                               std::ios::binary);
            std::stringstream content;
            content << file.rdbuf();
            DemoWorld::Upload upload;
            // Kept as the member's, shown by her certification.
            if (file && world.keepUpload(member, content.str(), DemoWorld::kPrivateUploads, upload).empty() &&
                world.showUploads({{"certification:" + member, {upload.url}}})) {
                *url = upload.url;
            } else {
                // A photo that cannot be read, kept or shown is dropped from the record, because
                // its public folder is removed below.
                url->clear();
            }
        }
        // Every member's row is rewritten, including members who had no old address.
        world.store()->put(kCertificationPart, member, certificationRow(state));
    }
    // Removal errors are swallowed through ec.
    std::filesystem::remove_all(oldFolder, ec);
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
    // Rebuilds the map from scratch; each field missing from a row keeps the Certification
    // default, which is passed as the fallback.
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
    // The reloader holds only a weak pointer and does nothing once the handlers and the map are
    // gone; it locks because handlers may be reading.
    world->addReloader([load, weak = std::weak_ptr<Certifications>(certifications)] {
        if (auto certifications = weak.lock()) {
            std::lock_guard lock(certifications->mutex);
            load(*certifications);
        }
    });
    // Must follow the load so that the stored old addresses are found, and precede showsAtStart so
    // that the moved addresses are the ones shown.
    hideOlderCardPhotos(*certifications, *world);
    DemoWorld::ShownUploads shown;
    for (const auto& [member, state] : certifications->byMember) {
        // One entry per member, keyed "certification:<member>", holding both addresses, even empty
        // ones.
        shown.push_back({"certification:" + member, {state.realNameUrl, state.jobUrl}});
    }
    world->showsAtStart(shown);

    service.setMemberHandler("authentication/self", [certifications](const ServiceRequest& request, Json& reply) {
        const std::string member = requester(request);
        std::lock_guard lock(certifications->mutex);
        reply = {{"success", 1},
                 {"code", 1},
                 {"message", "查询成功"},
                 {"data", certificationRecord(member, certifications->byMember[member])}};
    });

    service.setMemberUploadHandler("img/upload", [world](const ServiceRequest& request, Json& reply) {
        const UploadedFile* part = nullptr;
        // Only the first part named "img" is kept; any other parts are ignored.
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
        DemoWorld::Upload upload;
        const std::string refusal = world->keepUpload(requester(request), *part, DemoWorld::kPrivateUploads, upload);
        if (!refusal.empty()) {
            refuse(reply, refusal);
            return;
        }
        // The new address travels in "message", with null data.
        reply = {{"success", 1}, {"code", 1}, {"message", upload.url}, {"data", nullptr}};
    });

    service.setMemberHandler("home/info/change/authentication",
                       [certifications, world, store](const ServiceRequest& request, Json& reply) {
                           const std::string realNameUrl = request.parameter("realNameUrl");
                           const std::string jobUrl = request.parameter("jobUrl");
                           if (realNameUrl.empty() && jobUrl.empty()) {
                               refuse(reply, "请上传证件照片");
                               return;
                           }
                           const std::string member = requester(request);
                           std::lock_guard lock(certifications->mutex);
                           Certification& state = certifications->byMember[member];
                           // Each address is the one on record or a card photo the member uploaded.
                           const std::string privatePrefix = demoServiceURL(std::string(DemoWorld::kPrivateUploads) + "/");
                           for (const auto& [url, onRecord] : {std::pair{realNameUrl, state.realNameUrl},
                                                               std::pair{jobUrl, state.jobUrl}}) {
                               // A given address passes if it equals the one on record for its
                               // slot, or if it lies under the private prefix and the world lists
                               // it as this member's upload; another member's upload fails
                               // uploadOf.
                               if (!url.empty() && url != onRecord &&
                                   (url.rfind(privatePrefix, 0) != 0 || !world->uploadOf(member, url))) {
                                   refuse(reply, kDemoNotOwnUpload);
                                   return;
                               }
                           }
                           // Changes go into a copy, so a refusal below leaves the record
                           // untouched.
                           Certification next = state;
                           // A certification that already passed ("1") keeps its address: sending
                           // a new realNameUrl while realName is "1" changes nothing for that
                           // slot.
                           if (!realNameUrl.empty() && next.realName != "1") {
                               next.realName = "0";
                               next.realNameUrl = realNameUrl;
                           }
                           if (!jobUrl.empty() && next.job != "1") {
                               next.job = "0";
                               next.jobUrl = jobUrl;
                           }
                           // Its photos stay while the application shows them: a photo
                           // sent in place of one on record takes its place, and one a
                           // certified card keeps is not taken.
                           if (!world->replaceUploads("certification:" + member, {next.realNameUrl, next.jobUrl})) {
                               // Nothing has been committed yet, so a refused replacement leaves
                               // both memory and store as they were.
                               refuse(reply, StandinService::kNotKeptMessage);
                               return;
                           }
                           // Memory is updated first, then the same row is written to the store,
                           // both under the lock.
                           state = next;
                           store->put(kCertificationPart, member, certificationRow(state));
                           reply = {{"success", 1}, {"code", 1}, {"message", "申请成功"}, {"data", nullptr}};
                       });
}

}  // namespace standin
