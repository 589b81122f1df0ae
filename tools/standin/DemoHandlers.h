#pragma once

#include <string>

namespace standin {
class StandinService;
}

// Replies of the stand-in service that depend on the request or on what
// happened before: accounts registered, logins checked against their
// passwords, password resets and changes, the members' profiles with their
// own changes, following and unfollowing, and every other part of the demo
// world (DemoWorld.h). The demo account "13800138000" with the password
// "123456" exists from the start; a WeChat login takes it in too.
//
// With a state folder everything a member changes is kept in it (the
// world's store "world.db" and the uploads), so the next run of the service
// starts where this one ended; without one nothing outlives the service.
void installDemoHandlers(standin::StandinService& service, const std::string& stateFolder = {});
