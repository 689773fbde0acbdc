#pragma once
// Walk-box entry points. Until the walk-box part is built there are no boxes.

namespace vrask {

void setBoxFlags(int box, int value);
void buildBoxMatrix();
bool actorInBox(int actor, int box);

}  // namespace vrask
