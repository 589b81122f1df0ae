#pragma once

#include <string>

namespace standin {
class StandinService;
}

// Replies of the stand-in service that depend on the request or on what
// happened earlier in the run: accounts registered during the run, logins
// checked against their passwords, password resets and changes, the demo
// members' profiles, following and unfollowing them. The demo account
// "13800138000" with the password "123456" exists from the start.
//
// With a state folder, registered accounts and changed passwords are kept in
// it ("accounts.json"), so the next run of the service knows them; follows
// last for the life of the run.
void installDemoHandlers(standin::StandinService& service, const std::string& stateFolder = {});
