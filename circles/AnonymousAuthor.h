#pragma once

// How the circle screens show the author of a post: a member by avatar and
// name, or an anonymous one by "匿名" and the placeholder picture, which
// takes no taps. One rule decides, for a topic's head as for every floor,
// sub-reply and notice: the author is anonymous when the service sent the
// post without her member number (the posts of an anonymous topic's author,
// to everyone but herself).

#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace anonymous_author {

// The name and the picture an anonymous author is shown with.
inline constexpr const char* kName = "匿名";
inline constexpr const char* kPicture = "AvatarPlaceHolder";

// The rule: whether a post whose author has the member number `pomar` is
// shown as an anonymous author's: the service named no member.
inline bool isAnonymous(const std::string& pomar)
{
    return pomar.empty();
}

// The name shown for the author of a post: "匿名" for one the service did not
// name, else the name it sent.
inline std::string shownName(const std::string& pomar, const std::string& userName)
{
    return isAnonymous(pomar) ? kName : userName;
}

// Shows the author with the member number `pomar` in `avatar` and `name`, by
// the rule: an anonymous author with "匿名" and the placeholder picture, the
// avatar taking no taps; a member with `memberName` and the picture at
// `avatarUrl` (`placeholder` until it comes), the avatar taking taps.
void show(const std::shared_ptr<ui::ImageView>& avatar, ui::Label& name, const std::string& pomar,
          const std::string& avatarUrl, const std::string& placeholder, const std::string& memberName);

}  // namespace anonymous_author
