#pragma once

#include <string>

// The mascot's welcome to a new member: one message from the mascot's chat
// account, stored in the member's own conversation store (never sent), once
// for each registration. It follows the registration from the launch on, not
// with a screen: the registration's notifications ("registerSuccessful",
// posted by the registration screen and again by the basic-information step)
// come before any conversation list is made, and the lists then read the
// welcome like any other message.
//
// The registration may end before the member's chat login has: the welcome
// is owed to her member number (kept in the user defaults, so a relaunch in
// between still owes it) and stored once her chat account is the logged-in
// one.
namespace mascot_welcome {

// The member number of the mascot account that greets new members.
inline constexpr const char* kMascotPomar = "520";
// The community's QQ group, the last words of the welcome.
inline constexpr const char* kCommunityQQGroup = "452316789";
// Where the member number owed a welcome, and the last one welcomed, are kept.
inline constexpr const char* kOwedKey = "mascotWelcomeOwed";
inline constexpr const char* kWelcomedKey = "mascotWelcomed";

std::string text();

// Follows the registrations and the chat logins from now on (called at the
// launch; a second call starts over), and stores a welcome still owed.
void start();
// Follows nothing any more (tests).
void stop();

}  // namespace mascot_welcome
