#include "zindle/saved_games.h"

namespace zindle {

int ZindleSaveGame(int) { return 2; }

int ZindleLoadGame(int) { return 5; }

}  // namespace zindle
