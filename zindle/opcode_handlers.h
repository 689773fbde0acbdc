#pragma once
// The opcode handlers behind kOpcodeTable (opcode_table.cpp). Each reads its
// operands from the instruction pointer and acts on the interpreter's state.
// Files: opcodes_variables.cpp (variables, arithmetic, conditions on
// variables), opcodes_flow.cpp (scripts, delays, waits, cut-scenes), 
// opcodes_objects.cpp (object flags and objects), opcodes_actors.cpp,
// opcodes_rooms.cpp (rooms, camera, display, interface, resources, sound,
// text, sentences, saves).

namespace zindle {

// Variables and arithmetic.
void opSetWord();
void opSetByte();
void opSetIndirect();
void opAdd();
void opSubtract();
void opAddIndirect();
void opSubtractIndirect();
void opIncrement();
void opDecrement();
void opSetMany();
void opSetBitVar();
void opGetBitVar();
void opRandom();
// Conditions on variables.
void opIfEqual();
void opIfNotEqual();
void opIfLess();
void opIfLessOrEqual();
void opIfGreater();
void opIfGreaterOrEqual();
void opIfZero();
void opIfNotZero();
// Flow.
void opEnd();
void opYield();
void opJump();
void opStartScript();
void opChainScript();
void opStopScript();
void opIsScriptRunning();
void opDelay();
void opDelayByVariable();
void opWaitForMessage();
void opWaitForSentences();
void opBeginCutscene();
void opEndCutscene();
void opOverride();
void opRestart();
void opIllegal();
void opNothing();
void opNotBuilt();
// Objects.
void opIfFlag80Set();
void opIfFlag80Clear();
void opIfFlag40Set();
void opIfFlag40Clear();
void opIfFlag20Set();
void opIfFlag20Clear();
void opIfFlag10Set();
void opIfFlag10Clear();
void opSetFlag80();
void opClearFlag80();
void opSetFlag40();
void opClearFlag40();
void opSetFlag20();
void opClearFlag20();
void opSetFlag10();
void opClearFlag10();
void opSetOwner();
void opGetOwner();
void opIfClass();
void opSetPreposition();
void opGetPreposition();
void opDrawObject();
void opPickUp();
void opRenameObject();
void opObjectAt();
void opActorAt();
// Actors.
void opPutActor();
void opActorRoom();
void opPutActorAtObject();
void opWalkActor();
void opWalkToActor();
void opWalkToObject();
void opTurnToward();
void opAnimateActor();
void opSetElevation();
void opActorSet();
void opWaitForActor();
void opGetWalkBox();
void opGetCostume();
void opGetElevation();
void opGetFacing();
void opGetMoving();
void opGetActorRoom();
void opGetActorX();
void opGetActorY();
void opGetDistance();
void opGetClosestActor();
// Rooms, camera, display, interface, resources, sound, text, saves.
void opEnterRoom();
void opEnterWithEgo();
void opRoomAlias();
void opSetCamera();
void opPanCamera();
void opFollowActor();
void opRoomSetting();
void opDisplaySetting();
void opSetBoxFlags();
void opInterface();
void opSentence();
void opDrawSentence();
void opPrint();
void opPrintEgo();
void opResource();
void opStartSound();
void opStopSound();
void opStopAllSounds();
void opIsSoundRunning();
void opSaveOrLoad();

}  // namespace zindle
