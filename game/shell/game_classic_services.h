#pragma once
// The classic engine's host services as the game shell provides them: save
// slot names, the options the engine reads, the look, the localization, the
// classic object map, the Zindle menu and the 3 ms sound timer. The Game
// installs them in Init and removes them in Shutdown (the engine falls back to
// its headless services then).
//
// The presentation services report the room's special subtitle (its time
// left holds the engine's speech wait); the audio services are silent unless
// the Game was given the classic engine's audio.

class Game;

void InstallClassicHostServices(Game* game);
void RemoveClassicHostServices(Game* game);  // only when that game's services are installed
