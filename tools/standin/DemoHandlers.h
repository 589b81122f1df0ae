#pragma once

namespace standin {
class StandinService;
}

// Replies of the stand-in service that depend on the request: accounts
// registered during the run, logins checked against their passwords,
// password resets and changes. The demo account "13800138000" with the
// password "123456" exists from the start.
void installDemoHandlers(standin::StandinService& service);
