#pragma once
// Handlers of the opcode table, by family. Each reads its inline operands from
// the code and its other operands from the stack (pushed in order, popped in
// reverse), and yields by making the current slot 0xFF.

#include <cstdint>
#include <vector>

namespace vrask {

// Shared helpers of the handlers.
std::vector<uint8_t> fetchInlineText();   // the text and its terminator; the code position moves past both
void checkActor(int actor);               // fatal "Actor %d out of range" outside 0..12
void waitOnOpcode();                      // back onto the opcode byte and yield: the test repeats next pass

// Stack group.
void opPushByte();
void opPushWord();
void opPushByteVar();
void opPushWordVar();
void opByteArrayRead();
void opWordArrayRead();
void opByteArrayIndexedRead();
void opWordArrayIndexedRead();
void opDup();
void opNot();
void opEq();
void opNeq();
void opGt();
void opLt();
void opLe();
void opGe();
void opAdd();
void opSub();
void opMul();
void opDiv();
void opLand();
void opLor();
void opPop();
void opWriteByteVar();
void opWriteWordVar();
void opByteArrayWrite();
void opWordArrayWrite();
void opByteArrayIndexedWrite();
void opWordArrayIndexedWrite();
void opByteVarInc();
void opWordVarInc();
void opByteArrayInc();
void opWordArrayInc();
void opByteVarDec();
void opWordVarDec();
void opByteArrayDec();
void opWordArrayDec();
void opJumpTrue();
void opJumpFalse();
void opBadStackCommand();
void opIllegal();
void opNothing();

// Scripts, flow, objects, actors and queries.
void opStartScript();
void opStartScriptQuick();
void opStartScriptFreezeResistant();
void opStartObject();
void opDrawObject();
void opDrawObjectAt();
void opDropFiveAndList();
void opDropFour();
void opStopObjectCodeSelf();
void opEndCutscene();
void opBeginCutscene();
void opStopMusic();
void opFreezeUnfreeze();
void opCursorCommand();
void opBreakHere();
void opIfClassOfIs();
void opSetClass();
void opGetState();
void opSetState();
void opSetOwner();
void opGetOwner();
void opJump();
void opStartSound();
void opStopSound();
void opStopObjectCode();
void opPanCamera();
void opActorFollowCamera();
void opSetCamera();
void opLoadRoom();
void opStopScript();
void opWalkActorToThing();
void opWalkActorTo();
void opPutActorAt();
void opPutActorAtObject();
void opFaceActor();
void opAnimateActor();
void opDoSentence();
void opPickupObject();
void opLoadRoomWithEgo();
void opClosestActorRemoved();
void opRandom();
void opRandomRange();
void opIsActorMoving();
void opIsScriptRunning();
void opGetActorRoom();
void opGetObjectX();
void opGetObjectY();
void opGetObjectDirection();
void opGetActorWalkBox();
void opGetActorCostume();
void opFindInventory();
void opInventoryCount();
void opGetVerbAt();
void opBeginOverride();
void opEndOverride();
void opSetObjectName();
void opIsSoundRunning();
void opSetBoxFlags();
void opCreateBoxMatrix();
void opResourceCommand();
void opRoomCommand();
void opActorCommand();
void opVerbCommand();
void opGetActorAt();
void opGetObjectAt();
void opRoomMap();
void opGetActorElevation();
void opGetObjectVerbEntry();
void opArrayCommand();
void opSaveRestoreVerbs();
void opDrawBox();
void opGetActorWidth();
void opWaitCommand();
void opGetActorScale();
void opGetActorAnimCounter();
void opSoundQueue();
void opIsAnyOf();
void opSystemCommand();
void opIsActorInBox();
void opDelayTicks();
void opDelaySeconds();
void opDelayMinutes();
void opStopSentence();
void opPrintSlot0();
void opPrintSlot1();
void opPrintSlot2();
void opPrintSlot3();
void opPrintActor();
void opPrintEgo();
void opTalkActor();
void opTalkEgo();
void opDimArray();
void opStartObjectQuick();
void opDim2Array();
void opDropAndSkipText();
void opAbs();
void opDistanceThings();
void opDistanceThingPoint();
void opDistancePoints();
void opKernelQuery();
void opKernelCommand();
void opDelayPasses();
void opPick();
void opPickDefault();

}  // namespace vrask
