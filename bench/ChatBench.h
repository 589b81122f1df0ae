// What the chat benchmarks share: the process's resident memory, and a home
// folder with the chat service and a logged-in reader's client (and, for the
// screens, a key window), with a chat of stored texts to page through.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopTest.h"

namespace bench_support {

inline long residentKilobytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct ChatSetup {
    std::string folder;
    std::shared_ptr<platform::ImService> service;
    std::shared_ptr<platform::ImClient> client;
    std::shared_ptr<ui::Window> window;

    // A key window too when `withWindow` (for the chat screen).
    ChatSetup(const std::string& name, bool withWindow)
    {
        using platform::RunLoop;
        RunLoop::main().bindToCurrentThread();
        folder = testing_support::makeTempFolder(name);
        platform::Sandbox::setHome(folder);
        platform::UserDefaults::standard().reload();
        service = platform::ImService::create(folder + "/service");
        client = platform::ImClient::create(service, folder + "/reader");
        client->loginImAccount("reader", "secret");
        RunLoop::main().runUntilIdle();
        platform::ImClient::setShared(client);
        if (withWindow) {
            window = std::make_shared<ui::Window>();
            window->makeKeyAndVisible();
        }
    }
    ~ChatSetup()
    {
        if (window) {
            window->setRootViewController(nullptr);
            window.reset();
        }
        platform::ImClient::setShared(nullptr);
        client.reset();
        platform::RunLoop::main().runUntilIdle();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    ChatSetup(const ChatSetup&) = delete;
    ChatSetup& operator=(const ChatSetup&) = delete;

    // One conversation with the partner of `count` texts, 30 seconds apart;
    // `read`: an old chat, read and its receipts sent long ago.
    void fillOneChat(int count, bool read)
    {
        for (int i = 0; i < count; ++i) {
            auto message = platform::makeImMessage(
                "reader", {platform::makeImTextBody("message number " + std::to_string(i) +
                                                    " with a little text [:)] to make it realistic")});
            message->from = "partner";
            message->timestamp = 1700000000000 + i * 30000LL;
            message->deliveryState = platform::ImDeliveryStateDelivered;
            if (read) {
                message->isRead = true;
                message->isReadAcked = true;
            }
            client->insertLocalImMessage(message);
        }
        platform::RunLoop::main().runUntilIdle();
    }
};

}  // namespace bench_support
