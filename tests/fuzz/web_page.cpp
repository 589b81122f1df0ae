// Any page the web view is given: parsed, laid out, drawn and read as text by
// the HTML engine behind the view, with its pictures asked for (every
// connection goes to a closed local port, so each fails at once and nothing
// leaves the machine), and links looked up across the page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/HtmlDocument.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AdaptiveWebView.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& loop = platform::RunLoop::main();
    static const bool ready = [&loop] {
        platform::setLogSink([](const std::string&) {});
        loop.bindToCurrentThread();
        char folder[] = "/tmp/lunavy-fuzz-web-XXXXXX";
        platform::Sandbox::setHome(::mkdtemp(folder));
        // Any host, any port.
        platform::HttpClient::redirect(":", "127.0.0.1:1");
        return true;
    }();
    (void)ready;
    const std::string html(reinterpret_cast<const char*>(data), size);
    const std::string base = "http://pages.invalid/doc/";

    auto web = std::make_shared<ui::AdaptiveWebView>(ui::Rect(0, 0, 320, 480));
    web->loadHTMLString(html, base);
    if (!loop.runUntil([&web] { return !web->isLoading(); }, 30)) {
        std::abort();  // a page given as text always finishes
    }
    for (bool fit : {false, true}) {
        web->setScalesPageToFit(fit);
        web->layoutIfNeeded();
        platform::Canvas canvas({320, 480}, 1);
        web->render(canvas);
    }
    (void)web->pageText();
    (void)web->title();
    (void)ui::AdaptiveWebView::titleOfHtml(html);

    {
        platform::HtmlDocument document(html, base);
        const double height = document.layout(200, 300);
        for (double y = 0; y < height && y < 2000; y += 37) {
            (void)document.linkAt({11, y});
            (void)document.linkAt({150, y});
        }
    }

    // The pictures' failures arrive; the page is laid out and drawn again.
    loop.runUntil([&web] { return web->picturesPending() == 0 && platform::HttpClient::transfersInFlight() == 0; },
                  30);
    web->layoutIfNeeded();
    platform::Canvas canvas({320, 480}, 1);
    web->render(canvas);
    web.reset();
    loop.runUntilIdle();
    return 0;
}
