#include "tools/standin/DemoPublish.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

// What the run's uploads are: their addresses and sizes.
struct Uploads {
    std::mutex mutex;
    std::string folder;
    int count = 0;
    std::map<std::string, DemoUploadedPicture> byURL;
};

}  // namespace

void installDemoPublish(StandinService& service, std::shared_ptr<DemoForumStore> forum,
                        std::shared_ptr<DemoWorld> world)
{
    auto uploads = std::make_shared<Uploads>();
    const std::string uploadFolder = world->uploadFolder();
    if (!uploadFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(uploadFolder + "/forum", ec);
        if (!ec) {
            uploads->folder = uploadFolder + "/forum";
        }
    }

    service.setHandler("img/uploads", [uploads](const ServiceRequest& request, Json& reply) {
        std::vector<const UploadedFile*> parts;
        for (const auto& file : request.files) {
            if (file.name == "imgs") {
                parts.push_back(&file);
            }
        }
        if (parts.empty()) {
            refuse(reply, "请选择图片");
            return;
        }
        std::lock_guard lock(uploads->mutex);
        if (uploads->folder.empty()) {
            refuse(reply, "图片保存失败");
            return;
        }
        std::string addresses;
        for (const auto* part : parts) {
            auto image = platform::Image::fromData(part->content);
            if (!image) {
                refuse(reply, "图片格式不正确");
                return;
            }
            const std::string name = unusedUploadName(uploads->folder, "topic", ".jpg", uploads->count);
            std::ofstream out(uploads->folder + "/" + name, std::ios::binary);
            out.write(part->content.data(), std::streamsize(part->content.size()));
            if (!out) {
                refuse(reply, "图片保存失败");
                return;
            }
            const std::string url = demoServiceURL("uploads/forum/" + name);
            uploads->byURL[url] = {url, image->pixelWidth(), image->pixelHeight()};
            addresses += (addresses.empty() ? "" : ",") + url;
        }
        reply = {{"success", 1}, {"code", 1}, {"message", addresses}, {"data", nullptr}};
    });

    service.setHandler("forum/publish", [forum, uploads, world](const ServiceRequest& request, Json& reply) {
        const std::string title = request.parameter("title");
        const std::string content = request.parameter("content");
        const int64_t section = number(request.parameter("forumType"), 0);
        if (title.empty() || content.empty()) {
            refuse(reply, "标题和内容不能为空");
            return;
        }
        if (section < 1 || section > 15) {
            refuse(reply, "请选择版块");
            return;
        }
        DemoTopic topic;
        topic.forumType = section;
        topic.title = title;
        topic.content = content;
        topic.anonymous = request.parameter("anonymous") == "1";
        topic.pomar = world->memberOf(request);
        {
            std::lock_guard lock(uploads->mutex);
            std::stringstream list(request.parameter("imgs"));
            std::string url;
            while (std::getline(list, url, ',')) {
                auto it = uploads->byURL.find(url);
                if (it == uploads->byURL.end()) {
                    refuse(reply, "图片不存在");
                    return;
                }
                topic.uploaded.push_back(it->second);
            }
        }
        topic.createTime = nowMilliseconds();
        topic.updateTime = topic.createTime;
        std::lock_guard lock(forum->mutex);
        int64_t newest = 0;
        for (const auto& known : forum->topics) {
            newest = std::max(newest, known.id);
        }
        topic.id = newest + 1;
        forum->keep(topic);
        forum->topics.insert(forum->topics.begin(), std::move(topic));
        reply = {{"success", 1}, {"code", 1}, {"message", "发表成功"}, {"data", nullptr}};
    });
}

}  // namespace standin
