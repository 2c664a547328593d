#pragma once

namespace console {

// The key legend of the country browser on rows 22 and 23.
void barra_comandi();

} // namespace console
