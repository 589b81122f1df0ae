#pragma once
// Screens by class name: how a screen that no built screen opens (yet, or
// ever) is reached, for example by the runner's `open-screen NAME [TEXT]`.
// A subsystem registers such a screen in its registration function:
//
//     ScreenRegistry::add("MoreContactsViewController",
//                         [](const std::string&) { return std::make_shared<MoreContactsViewController>(); });
//
// TEXT is the screen's one opening value (a member number, an id); a screen
// without one ignores it. Every screen route is registered too
// (registerRoutedScreens), so any filled route can be opened by class name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

class ScreenRegistry {
public:
    using Maker = std::function<std::shared_ptr<ui::ViewController>(const std::string& text)>;

    // Registers (or replaces) how the screen of `className` is made.
    static void add(const std::string& className, Maker maker);
    static bool contains(const std::string& className);
    // The screen made with `text`; null for an unknown name or when the maker
    // made nothing (a route nobody fills yet).
    static std::shared_ptr<ui::ViewController> make(const std::string& className, const std::string& text);
    // Every registered class name, sorted.
    static std::vector<std::string> classNames();
    // Forgets every registration (tests).
    static void reset();
};

// Registers every screen route that shows a screen under its class name, its
// one opening value (where it has one) set from TEXT.
void registerRoutedScreens();
