/*
 * Keeps an applications inbox in a process-wide map keyed by the current instant-messaging account
 * name, reached through one lazily made shared controller. addNewApply reduces a received
 * dictionary to a fixed set of fields and puts it first in the current account's list. dataSource
 * returns a copy of that list and clear drops it, so switching accounts switches inboxes without
 * touching the controller.
 */
#include "friends/ApplyViewController.h"

#include <map>

#include "platform/core/Json.h"
#include "platform/im/ImClient.h"

namespace {
std::shared_ptr<ApplyViewController>& instance()
{
    static std::shared_ptr<ApplyViewController> one;
    return one;
}

// Applications by account name, newest first.
std::map<std::string, std::vector<platform::Json>>& store()
{
    static std::map<std::string, std::vector<platform::Json>> applications;
    return applications;
}

std::string textOf(const platform::Json& dictionary, const char* key)
{
    if (!dictionary.is_object() || !dictionary.contains(key)) {
        return {};
    }
    const auto& value = dictionary[key];
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_number()) {
        // Numeric values become their JSON text, so an id of 42 reads as "42"; values of any other
        // kind read as empty.
        return value.dump();
    }
    return {};
}

int styleOf(const platform::Json& dictionary)
{
    if (dictionary.is_object() && dictionary.contains("applyStyle") && dictionary["applyStyle"].is_number()) {
        return dictionary["applyStyle"].get<int>();
    }
    // A missing or non-numeric style counts as a friend application.
    return ApplyViewController::kFriendApply;
}
}  // namespace

std::shared_ptr<ApplyViewController> ApplyViewController::shareController()
{
    auto& one = instance();
    if (!one) {
        one = std::make_shared<ApplyViewController>();
    }
    return one;
}

void ApplyViewController::resetSharedForTesting()
{
    instance().reset();
    // The store is cleared together with the controller, so a fresh controller starts with empty
    // inboxes for every account.
    store().clear();
}

void ApplyViewController::addNewApply(const platform::Json& dictionary)
{
    std::string username = textOf(dictionary, "username");
    if (username.empty()) {
        return;
    }
    platform::Json entry = {
        {"username", username},
        {"applyStyle", styleOf(dictionary)},
        {"applyMessage", textOf(dictionary, "applyMessage")},
        {"groupId", textOf(dictionary, "groupId")},
        {"groupname", textOf(dictionary, "groupname")},
    };
    // operator[] creates the account's list on first use.
    auto& list = store()[platform::ImClient::shared().currentImAccountName()];
    list.insert(list.begin(), std::move(entry));
}

std::vector<platform::Json> ApplyViewController::dataSource() const
{
    auto& all = store();
    auto it = all.find(platform::ImClient::shared().currentImAccountName());
    return it == all.end() ? std::vector<platform::Json>{} : it->second;
}

void ApplyViewController::clear()
{
    store().erase(platform::ImClient::shared().currentImAccountName());
}
