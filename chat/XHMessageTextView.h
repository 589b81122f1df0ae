#pragma once

// The chat screens and the shared comment bar use the same class: it lives
// with the shared controls (which may not depend on the chat) and the chat
// reaches it under its own folder.
#include "foundation/input/XHMessageTextView.h"
