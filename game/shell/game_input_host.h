#pragma once
// The program's input: the input controller over the one Game (Game::Get(),
// looked up at each call, so it can be made before the Game). Main thread only.

#include <memory>

class InputService;

std::unique_ptr<InputService> MakeGameInput();
