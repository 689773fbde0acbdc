#include "classic/graphics/box_ops.h"

namespace vrask {

void setBoxFlags(int, int) {}
void buildBoxMatrix() {}
bool actorInBox(int, int) { return false; }

}  // namespace vrask
