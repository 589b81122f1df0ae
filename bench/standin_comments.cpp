// A comment's cost in the stand-in service follows what it writes, not the
// length of its list: a comment on an item with 600 comments against one on
// an item with 20, each through the service as a member's client sends it
// (signed form POSTs on a kept-alive loopback connection), on a state folder
// of its own whose store is a file. Each round posts a comment, reads the
// list's first comment for its id and deletes it, so the list keeps its length.

#include <benchmark/benchmark.h>

#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/DemoNews.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace {

using platform::Json;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The stand-in service on a folder of its own, with one item whose list holds `comments` comments.
struct CommentedItem {
    explicit CommentedItem(int comments)
    {
        folder = (std::filesystem::temp_directory_path() /
                  ("lunavy-bench-standin-comments-" + std::to_string(comments)))
                     .string();
        std::filesystem::remove_all(folder);
        service = std::make_unique<standin::StandinService>(std::string(LUNAVY_SOURCE_DIR) + "/resources/demo");
        world = installDemoHandlers(*service, folder);
        service->start();
        client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);
        for (const auto& made : standin::demoNewsItems()) {
            if (made.kind == standin::DemoNewsKind::SlowLife) {
                item = std::to_string(made.id);
                break;
            }
        }
        token = world->issueToken("10086");
        // The made list's comments by others go as their authors delete them, down to `comments`...
        Json list = post("news/comment", {{"newsId", item}, {"page", "1"}, {"pageSize", "100"}});
        for (size_t i = 0; i + comments < list["data"].size(); ++i) {
            const Json& comment = list["data"][i];
            post("news/comment/delete", {{"commentId", std::to_string(comment["id"].get<int64_t>())}},
                 world->issueToken(comment["pomar"].get<std::string>()));
        }
        // ... and the member's own fill it up to `comments`.
        for (size_t shown = list["data"].size(); shown < size_t(comments); ++shown) {
            post("news/publish", {{"id", item}, {"content", "第" + std::to_string(shown) + "条评论"}}, token);
        }
    }
    ~CommentedItem()
    {
        client.reset();
        service->stop();
        service.reset();
        world.reset();
        std::filesystem::remove_all(folder);
    }

    Json post(const std::string& path, Fields fields, const std::string& as = {})
    {
        fields.emplace_back("ts", "1700000001");
        fields.emplace_back("sign", standin::StandinService::expectedSign(fields));
        std::string body;
        for (const auto& [name, value] : fields) {
            body += (body.empty() ? "" : "&") + name + "=" + httplib::detail::encode_query_param(value);
        }
        httplib::Headers headers;
        if (!as.empty()) {
            headers.emplace("token", as);
        }
        auto res = client->Post(("/a2a/" + path).c_str(), headers, body, "application/x-www-form-urlencoded");
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }

    std::string folder;
    std::unique_ptr<standin::StandinService> service;
    std::shared_ptr<standin::DemoWorld> world;
    std::unique_ptr<httplib::Client> client;
    std::string item;
    std::string token;
};

CommentedItem& serviceWith(int comments)
{
    static std::map<int, std::unique_ptr<CommentedItem>> services;
    auto& service = services[comments];
    if (!service) {
        service = std::make_unique<CommentedItem>(comments);
    }
    return *service;
}

// One comment posted on the item, found and deleted again.
void BM_CommentOnAList(benchmark::State& state)
{
    CommentedItem& service = serviceWith(static_cast<int>(state.range(0)));
    const std::string text(1000, 'x');
    for (auto _ : state) {
        const Json posted = service.post("news/publish", {{"id", service.item}, {"content", text}}, service.token);
        const Json first = service.post("news/comment", {{"newsId", service.item}, {"page", "1"}, {"pageSize", "1"}});
        const Json gone = service.post("news/comment/delete",
                                       {{"commentId", std::to_string(first["data"][0]["id"].get<int64_t>())}},
                                       service.token);
        if (posted.value("success", 0) != 1 || gone.value("success", 0) != 1) {
            state.SkipWithError("a comment was refused");
            break;
        }
    }
}
BENCHMARK(BM_CommentOnAList)->Arg(20)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
