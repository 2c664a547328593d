#pragma once

namespace console {

// The title band on rows 1 to 4.
void titolo();

} // namespace console
