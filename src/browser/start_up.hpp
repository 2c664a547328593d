#pragma once

namespace browser {

// The whole program on the console's installed backend: start-up, the
// main loop, shutdown. Returns the exit code.
int avvio();

} // namespace browser
