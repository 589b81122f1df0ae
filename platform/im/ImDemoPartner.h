#pragma once

#include <memory>
#include <string>

#include "platform/im/ImChatDelegate.h"

namespace platform {

class ImClient;
class ImService;

// An account on the in-process service that answers like a person would, so
// a person running the program has someone to chat with: it accepts friend
// requests, sends read receipts and answers every message a second later.
class ImDemoPartner : public ImChatDelegate, public std::enable_shared_from_this<ImDemoPartner> {
public:
    // Logs `name` in on `service` with its own client (store under `folder`).
    static std::shared_ptr<ImDemoPartner> start(const std::shared_ptr<ImService>& service, const std::string& name,
                                                const std::string& password, const std::string& folder);

    const std::string& name() const { return name_; }
    const std::shared_ptr<ImClient>& client() const { return client_; }
    // The reply to a text; the default echoes it.
    static std::string replyTo(const ImMessage& message);

    void onImMessageReceived(const ImMessagePtr& message) override;
    void onImOfflineMessagesDone(const std::vector<ImMessagePtr>& messages) override;
    void onImBuddyRequest(const std::string& username, const std::string& message) override;

private:
    ImDemoPartner(std::shared_ptr<ImClient> client, std::string name);
    void answer(const ImMessagePtr& message);

    std::shared_ptr<ImClient> client_;
    std::string name_;
};

}  // namespace platform
