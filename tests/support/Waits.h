#pragma once

namespace testing_support {

// The bound of a wait in real time for an event from another thread (a
// reply, a request reaching the server, a transfer's end, work on a queue).
// Generous: a test waits for the event, and on a loaded machine (sanitizers,
// many tests and builds at once) it may take many seconds; only a hung test
// runs it out, and the wait then says what it waited for.
inline constexpr double kGenerousWait = 60.0;

}  // namespace testing_support
