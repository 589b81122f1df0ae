/*
 * Gives the topic lists one shared set of paging rules, plus the table updates that follow a page
 * answer or a topic's deletion.
 */
#include "circles/list/TopicRows.h"

#include "circles/ForumReplies.h"
#include "circles/records/ForumListModel.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"

namespace circles {

const PageRules<ForumListDataModelPtr>& topicPages()
{
    // Built once, on the first call, and shared by every topic list.
    static const PageRules<ForumListDataModelPtr> rules{
        .isSuccess = page_rules::isSuccessfulList<ForumListModel>,
        .rowsOf = page_rules::dataOf<ForumListModel>,
        .idOf = topicId,
    };
    return rules;
}

void showTopicPage(const PageAnswer& answer, ui::TableView& table)
{
    if (answer.kind == PageAnswer::Kind::Refused) {
        // A refused answer is dereferenced for its reply, so a Refused answer must carry one.
        showHint(messageOr(*answer.reply, kBadReplyHint));
    } else if (answer.error) {
        showHint(answer.error->description);
    }
    // A hint can come with or without rows. The table reloads only when the answer's rows are
    // shown.
    if (answer.shown()) {
        table.reloadData();
    }
}

void removeDeletedTopic(TopicPager& pager, ui::TableView& table, int section, int64_t topicId)
{
    // The pager keys topics by the string from topicId, so the number is converted the same way.
    if (const auto index = pager.remove(std::to_string(topicId))) {
        // The pager's position is used as the row, which holds only while the section lists
        // exactly the pager's items in order.
        table.deleteRowsAtIndexPaths({ui::IndexPath{section, int(*index)}}, ui::TableViewRowAnimation::Fade);
    }
}

}  // namespace circles
