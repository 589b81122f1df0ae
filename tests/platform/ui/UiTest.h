/*
 * Base fixture for UI tests: it resets toolkit state around each test, makes a fresh window and
 * offers show() to install a root screen, make the window key and visible and let the driver
 * settle. LoggingScreen appends "name.event" entries to a shared log so tests can check the order
 * of life-cycle calls.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Driver.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopTest.h"

namespace ui_test {

// A test with a fresh toolkit state, a key window and a driver.
class UiTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        ui::resetUiState();
        window = std::make_shared<ui::Window>();
    }
    void TearDown() override
    {
        // The root screen is detached and the window hidden before it is dropped; state reset and
        // loop teardown then follow, the reverse of SetUp.
        if (window) {
            window->setRootViewController(nullptr);
            window->setVisible(false);
        }
        window.reset();
        ui::resetUiState();
        LoopTest::TearDown();
    }
    void show(std::shared_ptr<ui::ViewController> root)
    {
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
        // Returns only after driver.settle(), so checks run on the settled screen.
        driver.settle();
    }

    std::shared_ptr<ui::Window> window;
    ui::Driver driver;
};

// A screen that writes its life-cycle calls into a shared log.
class LoggingScreen : public ui::ViewController {
public:
    LoggingScreen(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)), log_(std::move(log))
    {
    }
    std::string className() const override { return name_; }
    void viewDidLoad() override { log_->push_back(name_ + ".load"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

private:
    std::string name_;
    // Shared, so several screens append to one vector that the test still holds after the screens
    // are gone.
    std::shared_ptr<std::vector<std::string>> log_;
};

}  // namespace ui_test
