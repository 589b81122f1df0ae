#pragma once

#include <memory>
#include <string>

namespace standin {
class DemoWorld;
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
// starts where this one ended, and the bodies of requests under way wait in
// its "spool" (StandinService::setSpoolFolder); without one the store lives
// in memory and nothing outlives the service. Each request is kept whole
// (StandinService::keepRequestsWhole): what a request answered with success
// changes is written at once or not at all (and then refused); a refused
// request keeps nothing, in the store or in memory. The passwords of a
// login, a registration, a reset and a password change are hashed by the
// path's preparation (StandinService::setPreparation), outside every lock.
// The handlers are installed by families, each a function of its own.
// Answers the world the handlers share.
std::shared_ptr<standin::DemoWorld> installDemoHandlers(standin::StandinService& service,
                                                        const std::string& stateFolder = {});
