/*
 * Installs the two member handlers of forum publishing. "img/uploads" keeps the request's pictures
 * through world->keepUpload and answers their addresses. "forum/publish" takes such addresses in
 * "imgs" and resolves each through world->uploadOf as the same member's own upload before adding
 * the topic. Under the forum's mutex the topic gets its id, its pictures are registered with the
 * world as shown by the topic, and the topic is kept and placed first in forum->topics.
 */
#include "tools/standin/DemoPublish.h"

#include <algorithm>

#include "platform/core/Json.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoTextBounds.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

using platform::Json;

void installDemoPublish(StandinService& service, std::shared_ptr<DemoForumStore> forum,
                        std::shared_ptr<DemoWorld> world)
{
    // Pictures for a topic, a floor, an album post or an impression
    // application: all of them pictures that decode, or none kept.
    service.setMemberUploadHandler("img/uploads", [world](const ServiceRequest& request, Json& reply) {
        // Every part named "imgs" is checked before any is kept, so one that does not decode
        // refuses the whole request with nothing kept. Parts with other names are ignored.
        std::vector<const UploadedFile*> parts;
        for (const auto& file : request.files) {
            if (file.name == "imgs") {
                if (!file.decodes) {
                    refuse(reply, "图片格式不正确");
                    return;
                }
                parts.push_back(&file);
            }
        }
        if (parts.empty()) {
            refuse(reply, "请选择图片");
            return;
        }
        std::string addresses;
        for (const auto* part : parts) {
            DemoWorld::Upload upload;
            const std::string refusal = world->keepUpload(requester(request), *part, "forum", upload);
            if (!refusal.empty()) {
                refuse(reply, refusal);
                return;
            }
            // Two pictures answer "url1,url2" as the message, with null data.
            addresses += (addresses.empty() ? "" : ",") + upload.url;
        }
        reply = {{"success", 1}, {"code", 1}, {"message", addresses}, {"data", nullptr}};
    });

    service.setMemberHandler("forum/publish", [forum, world](const ServiceRequest& request, Json& reply) {
        const std::string title = request.parameter("title");
        const std::string content = request.parameter("content");
        // A section that is not a plain number reads as 0 and is refused below with "请选择版块", like
        // any value outside 1 to 15. The checks run in order: empty text, title bound, content
        // bound, section, picture count, then ownership.
        const int64_t section = number(request.parameter("forumType"), 0);
        if (title.empty() || content.empty()) {
            refuse(reply, "标题和内容不能为空");
            return;
        }
        for (const auto& [text, bound] : {std::pair{&title, kDemoTitleBound}, std::pair{&content, kDemoTopicBound}}) {
            if (const char* refusal = demoTextRefusal(*text, bound)) {
                refuse(reply, refusal);
                return;
            }
        }
        if (section < 1 || section > 15) {
            refuse(reply, "请选择版块");
            return;
        }
        DemoTopic topic;
        topic.forumType = section;
        topic.title = title;
        topic.content = content;
        // Only exactly "1" makes the topic anonymous.
        topic.anonymous = request.parameter("anonymous") == "1";
        topic.pomar = requester(request);
        // The count is checked before any address is resolved, so thirteen addresses are refused
        // even if all of them are the member's own.
        if (request.list("imgs").size() > kDemoPostPictures) {
            refuse(reply, kDemoPostPicturesTooMany);
            return;
        }
        for (const auto& url : request.list("imgs")) {
            const auto upload = world->uploadOf(topic.pomar, url);
            if (!upload) {
                refuse(reply, kDemoNotOwnUpload);
                return;
            }
            topic.uploaded.push_back({upload->url, upload->width, upload->height});
        }
        topic.createTime = nowMilliseconds();
        topic.updateTime = topic.createTime;
        // The lock is held from taking the id to the insertion, so topics enter the front of
        // forum->topics in the order of their ids.
        std::lock_guard lock(forum->mutex);
        topic.id = forum->newTopicId();
        DemoWorld::ShownUploads shown = {{demoTopicHolder(topic.id), {}}};
        for (const auto& picture : topic.uploaded) {
            shown.front().second.push_back(picture.url);
        }
        if (!world->showUploads(shown)) {
            refuse(reply, StandinService::kNotKeptMessage);
            return;
        }
        // keep() has to run before the insertion below, because the move leaves topic moved from.
        forum->keep(topic);
        forum->topics.insert(forum->topics.begin(), std::move(topic));
        reply = {{"success", 1}, {"code", 1}, {"message", "发表成功"}, {"data", nullptr}};
    });
}

}  // namespace standin
