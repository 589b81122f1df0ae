#pragma once

#include <memory>

#include "platform/ui/AdaptiveWebView.h"
#include "platform/ui/ViewController.h"

// How the item pages (the item detail page, the own impression page) follow
// their web page's loads and how they let it go.
class WebPageLoading {
public:
    // The user-defaults key of the web engine's cache model, set to 0 after
    // every finished load.
    static constexpr const char* kCacheModelKey = "WebKitCacheModelPreferenceKey";

    // A load started: the progress indicator without text over the screen's view.
    static void didStartLoad(ui::ViewController& screen);
    // A load finished: the indicator hides and the cache model is stored as 0.
    static void didFinishLoad(ui::ViewController& screen);
    // A load failed: the hint "网络错误", and the indicator hides.
    static void didFailLoad(ui::ViewController& screen);

    // The page's end: the web view loses its delegate, shows an empty page,
    // stops loading and leaves its superview; then every cached page reply of
    // the process is dropped. Safe with a null web view (the cache is still emptied).
    static void tearDown(const std::shared_ptr<ui::AdaptiveWebView>& webView);
};
