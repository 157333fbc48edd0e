// The one pin that a few products need set up, and that no configuration record describes.
#pragma once

namespace zel {

int ZEL_platformAdapter();  // after the module walk, so that a configured module gets the pin first; always 0
int ZEL_platformAdapterExit();

}  // namespace zel
