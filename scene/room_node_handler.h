#pragma once
// The two shapes the room's node-driven effect handlers are built in: from
// one node of the room, or from every node of one type. Each keeps what it
// was built from (the node views stay valid while the room is held) and the
// room scale (985 / the art height).

#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class RoomNodeHandler : public ICustomGameStateHandler {
 public:
  RoomNodeHandler(CustomGameStateManager* manager, const RoomNodeView& node, float scale)
      : ICustomGameStateHandler(manager), node_(node), scale_(scale) {}

  const RoomNodeView& GetNode() const { return node_; }
  float GetScale() const { return scale_; }

 private:
  RoomNodeView node_;
  float scale_;
};

class RoomNodeListHandler : public ICustomGameStateHandler {
 public:
  RoomNodeListHandler(CustomGameStateManager* manager, const RoomNodeList& nodes, float scale)
      : ICustomGameStateHandler(manager), nodes_(nodes), scale_(scale) {}

  const RoomNodeList& GetNodes() const { return nodes_; }
  float GetScale() const { return scale_; }

 private:
  RoomNodeList nodes_;
  float scale_;
};
