#pragma once
// The shell's sprite-bundle seam served by the room presentation's bundles:
// bundles are found by name through the root index ("root.vrask.xml") and
// their loads queued; images are the bundle's sprites or pictures by name.

#include "game/services/shell_services.h"

class ScenePresentationSprites : public PresentationSprites {
 public:
  qon::ResourceHandle FindBundle(const char* name) override;  // Index::Find, the load queued
  // A bundle whose load ran and left nothing (missing or malformed file).
  bool HasBundleFailed(const qon::ResourceHandle& bundle) override;
  qon::ResourceHandle FindImage(const qon::ResourceHandle& bundle, const char* name) override;  // Bundle::Find
};
