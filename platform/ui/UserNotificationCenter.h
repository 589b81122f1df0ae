#pragma once
#include <functional>
#include <string>

namespace ui {

// The user-notification centre of newer systems (10 and later): asks the
// user once for permission to show badges, sounds and alerts. The answer
// comes on the main loop; tests and the runner choose it.
class UserNotificationCenter {
public:
    enum AuthorizationOption : unsigned {
        AuthorizationOptionBadge = 1 << 0,
        AuthorizationOptionSound = 1 << 1,
        AuthorizationOptionAlert = 1 << 2,
    };
    using AuthorizationCompletion = std::function<void(bool granted, const std::string& error)>;

    static UserNotificationCenter& current();

    void requestAuthorization(unsigned options, AuthorizationCompletion completion);
    // What the granted options are (0 until granted).
    unsigned authorizedOptions() const { return authorized_; }

    // Driving: whether the user grants the request (yes by default).
    void setGrantsAuthorization(bool grants) { grants_ = grants; }
    unsigned requestedOptions() const { return requested_; }
    int authorizationRequests() const { return requests_; }
    void reset();

private:
    bool grants_ = true;
    unsigned requested_ = 0;
    unsigned authorized_ = 0;
    int requests_ = 0;
};

}  // namespace ui
