/*
 * Keeps each account's pending applications as one archived list in the user defaults, under the
 * account name. Every add or remove reads the whole stored list through storedList, changes it in
 * memory, and writes all of it back through store, which synchronizes at once. The constructor
 * registers the record type with the archiver, so that happens before any list is read or written.
 */
#include "friends/applications/InvitationManager.h"

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

InvitationManager& InvitationManager::sharedInstance()
{
    // Allocated once and never destroyed, so the returned reference stays usable for the rest of
    // the process.
    static InvitationManager* one = new InvitationManager;
    return *one;
}

InvitationManager::InvitationManager() : defaults(platform::UserDefaults::standard())
{
    platform::KeyedArchiver::registerClass<ApplyEntity>();
}

std::optional<std::vector<ApplyEntityPtr>> InvitationManager::applyEmtitiesWithloginUser(const std::string& loginUser)
{
    // An empty account name or an absent key yields nullopt, so callers can tell "nothing stored"
    // apart from an empty list.
    if (loginUser.empty() || !defaults.hasKey(loginUser)) {
        return std::nullopt;
    }
    auto bytes = defaults.dataForKey(loginUser);
    auto list = bytes ? platform::KeyedArchiver::unarchiveListOf<ApplyEntity>(*bytes) : std::nullopt;
    // Missing bytes or a failed decode become an empty list rather than nullopt, and the next
    // store overwrites the unreadable entry.
    if (!list) {
        platform::debugLog("InvitationManager: the applications stored for %s are unreadable; read as none",
                           loginUser.c_str());
        return std::vector<ApplyEntityPtr>();
    }
    return list;
}

std::vector<ApplyEntityPtr> InvitationManager::storedList(const std::string& loginUser)
{
    return applyEmtitiesWithloginUser(loginUser).value_or(std::vector<ApplyEntityPtr>());
}

void InvitationManager::store(const std::vector<ApplyEntityPtr>& list, const std::string& loginUser)
{
    // Converts to the archiver's base pointer type; the vector holds the same shared records.
    std::vector<platform::KeyedCodingPtr> objects(list.begin(), list.end());
    defaults.setData(loginUser, platform::KeyedArchiver::archivedDataWithRootObject(objects));
    defaults.synchronize();
}

void InvitationManager::addInvitation(const ApplyEntity& entity, const std::string& loginUser)
{
    if (loginUser.empty()) {
        return;
    }
    auto list = storedList(loginUser);
    // No duplicate check: adding the same applicant twice stores two records.
    list.push_back(std::make_shared<ApplyEntity>(entity));
    store(list, loginUser);
}

void InvitationManager::removeInvitation(const ApplyEntity& entity, const std::string& loginUser)
{
    if (loginUser.empty()) {
        return;
    }
    auto list = storedList(loginUser);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->groupId == entity.groupId && (*it)->applicantUsername == entity.applicantUsername) {
            // Only the first match is erased; a second record with the same group id and applicant
            // stays stored.
            list.erase(it);
            break;
        }
    }
    store(list, loginUser);
}
