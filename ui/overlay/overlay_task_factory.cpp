#include "ui/overlay/overlay_task_factory.h"

#include "ui/overlay/vrask_overlay.h"

namespace UI {

GameplayOverlay* OverlayTaskFactory::CreateOverlay() { return new VraskOverlay(input_); }

}  // namespace UI
