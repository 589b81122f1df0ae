#pragma once

// Fills the screen routes of the chat screens (called once at start-up).
void registerChatRoutes();
