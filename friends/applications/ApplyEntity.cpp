/*
 * Reads the optional style number as an int and archives each field under its own key. When
 * decoding, missing text fields become empty strings and a missing style stays empty.
 */
#include "friends/applications/ApplyEntity.h"

#include <cmath>
#include <limits>

int ApplyEntity::styleValue() const
{
    // A missing, NaN or infinite style reads as 0.
    if (!style || !std::isfinite(*style)) {
        return 0;
    }
    // Truncates toward zero, so 1.9 gives 1 and -0.5 gives 0. A value beyond int's range reads as
    // 0 rather than overflowing the cast.
    const double whole = std::trunc(*style);
    if (whole > std::numeric_limits<int>::max() || whole < std::numeric_limits<int>::min()) {
        return 0;
    }
    return static_cast<int>(whole);
}

void ApplyEntity::encodeWithCoder(platform::KeyedCoder& coder) const
{
    coder.encodeObject(applicantUsername, "applicantUsername");
    coder.encodeObject(applicantNick, "applicantNick");
    coder.encodeObject(reason, "reason");
    coder.encodeObject(receiverUsername, "receiverUsername");
    coder.encodeObject(receiverNick, "receiverNick");
    coder.encodeObject(style, "style");
    coder.encodeObject(groupId, "groupId");
    coder.encodeObject(groupSubject, "groupSubject");
}

void ApplyEntity::initWithCoder(const platform::KeyedCoder& coder)
{
    applicantUsername = coder.decodeTextForKey("applicantUsername").value_or("");
    applicantNick = coder.decodeTextForKey("applicantNick").value_or("");
    reason = coder.decodeTextForKey("reason").value_or("");
    receiverUsername = coder.decodeTextForKey("receiverUsername").value_or("");
    receiverNick = coder.decodeTextForKey("receiverNick").value_or("");
    style = coder.decodeNumberForKey("style");
    groupId = coder.decodeTextForKey("groupId").value_or("");
    groupSubject = coder.decodeTextForKey("groupSubject").value_or("");
}
