#pragma once

#include <optional>
#include <string>
#include <vector>

#include "friends/applications/ApplyEntity.h"

namespace platform {
class UserDefaults;
}

// The pending applications of each instant-messaging account, kept in the
// user defaults under the account name as an archived list, oldest first.
// Every change reads, changes and writes the whole list. Main thread only.
class InvitationManager {
public:
    static InvitationManager& sharedInstance();

    InvitationManager();

    // Appends the record to the account's list.
    void addInvitation(const ApplyEntity& entity, const std::string& loginUser);
    // Removes the first stored record with the record's group id and
    // applicant; the list is written back even when none matches.
    void removeInvitation(const ApplyEntity& entity, const std::string& loginUser);
    // The account's stored list; nothing when none is stored. An entry that
    // does not decode into a list of records reads as an empty list.
    std::optional<std::vector<ApplyEntityPtr>> applyEmtitiesWithloginUser(const std::string& loginUser);

    platform::UserDefaults& defaults;

private:
    std::vector<ApplyEntityPtr> storedList(const std::string& loginUser);
    void store(const std::vector<ApplyEntityPtr>& list, const std::string& loginUser);
};
