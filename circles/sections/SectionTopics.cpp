/*
 * Pushes the topic page for topics in the section lists and turns service replies into either a
 * page of topics or a hint shown to the user. openListedTopic looks the topic up in the pager,
 * then goes through openTopic with a refresh callback that drops the deleted topic from the pager
 * and table, but only while the screen is still alive. hintUnlessPage and topicsOf choose between
 * a page and a shown hint; failureHint supplies text only for replies that were not JSON.
 */
#include "circles/sections/SectionTopics.h"

#include "circles/ForumReplies.h"
#include "circles/detail/ForumDetailViewController.h"
#include "circles/records/ForumListModel.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/requests/TvReply.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"

namespace section_topics {

void openTopic(ui::ViewController& screen, const ForumListDataModelPtr& topic, const std::string& title,
               int64_t forumType, std::optional<int64_t> row, std::function<void(int64_t row)> refresh)
{
    auto detail = std::make_shared<ForumDetailViewController>();
    detail->setTitle(title);
    detail->setForumType(forumType);
    detail->setModel(topic);
    if (row) {
        detail->setRow(*row);
    }
    if (refresh) {
        detail->setRefreshBlock(std::move(refresh));
    }
    // Without a navigation controller the page is built but never shown.
    if (auto* nav = screen.navigationController()) {
        nav->pushViewController(detail, true);
    }
}

void openListedTopic(ui::ViewController& screen, circles::TopicPager& pager, ui::TableView& table, int section,
                     int64_t row, int64_t forumType)
{
    // Negative or out-of-range rows and empty slots are ignored, so a stale row index pushes
    // nothing.
    if (row < 0 || size_t(row) >= pager.rows().size() || !pager.rows()[size_t(row)]) {
        return;
    }
    const auto topic = pager.rows()[size_t(row)];
    // The pager and the table live as long as the screen.
    std::weak_ptr<ui::ViewController> weak = screen.sharedController();
    // The callback captures the topic's ID, not the row, so removal finds the topic by identity;
    // the row it is called with is ignored, and the weak lock keeps the pager and table references
    // from being used once the screen is gone.
    openTopic(screen, topic, "主题帖", forumType, row, [weak, &pager, &table, section, topicId = topic->ID](int64_t) {
        if (auto owner = weak.lock()) {
            circles::removeDeletedTopic(pager, table, section, topicId);
        }
    });
}

bool hintUnlessPage(const PageAnswer& answer)
{
    if (answer.kind == PageAnswer::Kind::Refused) {
        showHint(messageOr(*answer.reply, kBadReplyHint));
    } else if (answer.error) {
        if (auto hint = failureHint(*answer.error)) {
            showHint(*hint);
        }
    }
    // A refusal shows a hint yet still returns false; a failure returns false whether or not it
    // had a hint to show.
    return answer.replied() && answer.kind != PageAnswer::Kind::Refused;
}

std::optional<std::vector<ForumListDataModelPtr>> topicsOf(const platform::Json& reply, std::string& hint)
{
    auto envelope = ForumListModel::fromJson(reply);
    // Checking the raw reply too means a successful envelope whose "data" is not an array yields a
    // hint rather than an empty page.
    const bool hasList = reply.is_object() && reply.contains("data") && reply["data"].is_array();
    if (envelope && envelope->success && hasList) {
        return envelope->data;
    }
    hint = TvReply::text(reply, "message").value_or("");
    if (hint.empty()) {
        hint = kBadReplyHint;
    }
    return std::nullopt;
}

std::optional<std::string> failureHint(const platform::HttpError& error)
{
    if (error.kind == platform::HttpError::Kind::BadJson) {
        return error.description;
    }
    return std::nullopt;
}

}  // namespace section_topics
