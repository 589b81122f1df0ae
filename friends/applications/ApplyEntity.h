#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/KeyedArchiver.h"

// One pending application to the logged-in member: a friend request (style
// 0), an invitation to a group (1) or an application to join one of the
// member's groups (2). Archived under its class name with one key per field.
class ApplyEntity : public platform::KeyedCoding {
public:
    static constexpr const char* kClassName = "ApplyEntity";

    std::string applicantUsername;  // the applicant's (for an invitation: the inviter's) account name
    std::string applicantNick;      // never set
    std::string reason;             // the application's message
    std::string receiverUsername;   // the logged-in account that received it
    std::string receiverNick;       // never set
    std::optional<double> style;    // the number the application came with; none reads as 0
    std::string groupId;            // "" for friend requests
    std::string groupSubject;

    // The style read as a whole number (none gives 0).
    int styleValue() const;

    std::string archiveClassName() const override { return kClassName; }
    void encodeWithCoder(platform::KeyedCoder& coder) const override;
    void initWithCoder(const platform::KeyedCoder& coder) override;
};

using ApplyEntityPtr = std::shared_ptr<ApplyEntity>;
