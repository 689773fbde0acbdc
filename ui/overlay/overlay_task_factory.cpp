/*
 * Makes the overlay and its related tasks, giving each new object the input, host or classic game
 * the factory holds.
 */
#include "ui/overlay/overlay_task_factory.h"

#include "ui/overlay/dialog_task.h"
#include "ui/overlay/render_task.h"
#include "ui/overlay/vrask_game_task.h"
#include "ui/overlay/vrask_overlay.h"

namespace UI {

GameplayOverlay* OverlayTaskFactory::CreateOverlay() { return new VraskOverlay(input_, overlayHost_); }

DialogTask* OverlayTaskFactory::CreateDialog(GameplayOverlay* overlay) {
  // A null overlay, or one of another type, reaches the dialog as null.
  return new Dialog(dynamic_cast<VraskOverlay*>(overlay));
}

Task* OverlayTaskFactory::CreateClassicGameTask(TwoDee::SpriteBuffer* buffer) {
  return new VraskGameTask(buffer, &classicGame_);
}

Task* OverlayTaskFactory::CreateRenderTask() { return new RenderTask(input_); }

}  // namespace UI
