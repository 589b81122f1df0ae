#pragma once

#include <memory>
#include <sstream>
#include <string>

#include <filesystem>

#include "app/Runner.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopTest.h"

namespace testing_support {

// The application logged in as the demo account, launched before with this
// build, against the runner's built-in stand-in service; driven by script
// lines. A fixture holds one beside its loop and home.
class LoggedInRunner {
protected:
    // Starts the runner over `home` with the demo account logged in.
    bool startLoggedIn(const std::string& home, bool manualClock, double findTimeout)
    {
        options_.home = home;
        options_.manualClock = manualClock;
        options_.findTimeout = findTimeout;
        options_.login = "13800138000:123456";
        app_ = std::make_unique<runner::Runner>(options_, out_);
        return app_->start();
    }
    // The network back as it was, the runner gone and the screen routes emptied.
    void stopRunner()
    {
        platform::ReachabilityMonitor::shared().setStatus(platform::ReachabilityMonitor::Status::WiFi);
        app_.reset();
        ScreenRegistry::reset();
    }
    // startLoggedIn on a new home (`newHome_`, a temporary folder named from
    // `prefix`), with the main loop on this thread, on the manual clock or
    // the system's, and the toolkit fresh.
    bool startLoggedInOnNewHome(const std::string& prefix, bool manualClock)
    {
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        loop.reset();
        if (manualClock) {
            loop.useManualClock();
        } else {
            loop.useSystemClock();
        }
        ui::resetUiState();
        newHome_ = makeTempFolder(prefix);
        platform::Sandbox::setHome(newHome_);
        return startLoggedIn(newHome_, manualClock, kGenerousWait);
    }
    // Ends what startLoggedInOnNewHome began: the runner, the loop's work,
    // the toolkit's state and the home go; the loop is on the system clock.
    void stopRunnerOnNewHome()
    {
        stopRunner();
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useSystemClock();
        ui::resetUiState();
        std::filesystem::remove_all(newHome_);
    }
    bool run(const std::string& text)
    {
        std::istringstream script(text);
        return app_->runScript(script);
    }
    // The screens opened on top of the tab bar put away, back on the selected tab's root.
    void backToTheTabs(ui::TabBarController& tabs)
    {
        if (tabs.presentedViewController()) {
            tabs.dismissViewController(false);
            run("settle\n");
        }
        if (auto* container = dynamic_cast<NqNavigationController*>(tabs.selectedViewController())) {
            container->popToRootViewController(false);
        }
        run("settle\n");
    }

public:
    // The screen on top of the selected tab's stack.
    template <class Screen>
    static Screen* top()
    {
        auto* window = ui::Application::shared().keyWindow();
        auto* tabs = window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr;
        auto* container = tabs ? dynamic_cast<NqNavigationController*>(tabs->selectedViewController()) : nullptr;
        if (!container || container->nq_viewControllers().empty()) {
            return nullptr;
        }
        return dynamic_cast<Screen*>(container->nq_viewControllers().back().get());
    }

protected:
    runner::RunnerOptions options_;
    std::ostringstream out_;
    std::unique_ptr<runner::Runner> app_;
    std::string newHome_;
};

}  // namespace testing_support
