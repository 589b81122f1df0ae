#pragma once

#include <functional>
#include <string>

namespace standin {

class StandinService;
struct ServiceRequest;

// Demo comments of the demo items: every article, interview and slow-life
// article ("news/comment", by "newsId") and every impression
// ("impressCommentApi/list", by "impressEditId") has two pages of comments by
// the demo members, some with more than five replies, some with emoji codes,
// one answered by the demo account. "news/publish" and
// "impressCommentApi/publish" put a new comment by the requesting member
// (`memberOf`) at the top of the item's list for the rest of the run.
// "oeyApi/comment/list/<id>" answers a few offline-event reviews for any id.
void installDemoComments(StandinService& service, std::function<std::string(const ServiceRequest&)> memberOf);

}  // namespace standin
