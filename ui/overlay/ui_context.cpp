/*
 * Creates and deletes UiContext objects, whose constructor is private.
 */
#include "ui/overlay/ui_context.h"

namespace UI {

UiContext* UiContext::Create() { return new UiContext(); }

void UiContext::Destroy(UiContext* context) { delete context; }

}  // namespace UI
