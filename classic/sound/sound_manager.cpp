/*
 * Routes sound commands to the music and digital drivers and steps both from one timer, all under
 * one recursive lock. A command either names its driver through its number or finds it by the tag
 * chunk in the sound's data. soundStartUp must succeed before commands, saves or restores are
 * accepted, and command 1 ends that period. Drivers, volumes and timer handles share the state in
 * SoundSystemState. A timer due to stop is only marked while the lock is held; the thread that
 * leaves the lock last does the stopping.
 */
#include "classic/sound/sound_manager.h"

#include <algorithm>
#include <new>

#include "classic/host/classic_host_services.h"
#include "classic/sound/sound_format.h"
#include "classic/sound/sound_system.h"
#include "runtime/byte_order.h"

namespace vrask {

// Sections: the lock, the record, chunks, the numbered dispatch, start-up and
// shut-down, save and restore, volumes, the timer.

namespace {

// Static storage that resetSoundSystem rebuilds in place, so g_soundSystem keeps its address for
// the whole run.
SoundSystemState g_storage;

// Set while this thread runs a timer step: a timer can never be stopped from there.
thread_local bool t_inTimerStep = false;

SoundManagerState& mgr() { return soundSystem().manager; }

// Slot 1 music, 2 digital, 3 empty.
const SoundDriver* slotDriver(int slot) {
  switch (slot) {
    case 1: return &musicDriver();
    case 2: return &digitalDriver();
    default: return nullptr;
  }
}

// The owning driver's slot: the first whose tag chunk the sound holds; 0 none.
int owningSlot(int sound) {
  // Slot order decides: a sound holding both drivers' tags belongs to music. The result 0 leads
  // slotDriver to null, which callers turn into -1.
  for (int slot = 1; slot < kSoundSlots; ++slot) {
    const SoundDriver* driver = slotDriver(slot);
    if (driver && findSoundChunk(sound, driver->tag, 0)) return slot;
  }
  return 0;
}

bool isGroup(int group) { return group >= 0 && group < kSoundGroups; }

void notifyVolumeChanged() {
  for (int slot = 1; slot < kSoundSlots; ++slot) {
    const SoundDriver* driver = slotDriver(slot);
    if (driver && driver->volumeChanged) driver->volumeChanged();
  }
}

// OR of one entry over every driver that has it.
int orOverDrivers(int (*const SoundDriver::*entry)()) {
  // With 0 for success and -1 for failure, one failing driver makes the whole result -1, while the
  // others are still called.
  int result = 0;
  for (int slot = 1; slot < kSoundSlots; ++slot) {
    const SoundDriver* driver = slotDriver(slot);
    if (driver && driver->*entry) result |= (driver->*entry)();
  }
  return result;
}

void terminateDrivers() {
  for (int slot = 1; slot < kSoundSlots; ++slot) {
    const SoundDriver* driver = slotDriver(slot);
    if (driver && driver->terminate) driver->terminate();
  }
}

// Hands the running timer to the lock guard, which stops it once the sound
// lock is free (a timer step may be waiting for that lock).
void stopTimerLater() {
  SoundManagerState& m = mgr();
  // The test keeps a stop that is already pending from being overwritten with null when this runs
  // twice.
  if (m.timerHandle) m.timerToStop = m.timerHandle;
  m.timerHandle = nullptr;
}

// A volume outside 0-127 changes nothing, so such a call just reads the current value. The drivers
// are told after the group volumes are recomputed.
int setMasterVolume(int volume) {
  SoundManagerState& m = mgr();
  if (volume >= 0 && volume <= 127) {
    m.masterVolume = volume;
    // Works from the kept setting, not the last scaled volume, so rounding never piles up. Master
    // 64 with setting 63 gives 64 * 64 / 128 = 32; setting 127 gives the full 64.
    for (int g = 0; g < kSoundGroups; ++g) m.groupVolume[g] = volume * (m.groupSetting[g] + 1) / 128;
    notifyVolumeChanged();
  }
  return m.masterVolume;
}

int setGroupVolume(int group, int volume) {
  if (!isGroup(group)) return -1;
  SoundManagerState& m = mgr();
  if (volume >= 0 && volume <= 127) {
    m.groupSetting[group] = volume;
    m.groupVolume[group] = (volume + 1) * m.masterVolume / 128;
    notifyVolumeChanged();
  }
  // Returns the setting as asked for, not the volume scaled by the master.
  return m.groupSetting[group];
}

int forOwner(int sound, int (*const SoundDriver::*entry)(int)) {
  const SoundDriver* driver = slotDriver(owningSlot(sound));
  if (!driver || !(driver->*entry)) return -1;
  return (driver->*entry)(sound);
}

int shutDown() {
  SoundManagerState& m = mgr();
  stopTimerLater();
  int result = 0;
  for (int slot = 1; slot < kSoundSlots; ++slot) {
    const SoundDriver* driver = slotDriver(slot);
    if (driver && driver->terminate) result |= driver->terminate();
  }
  m.started = false;
  return result;
}

}  // namespace

SoundSystemState* g_soundSystem = &g_storage;

void resetSoundSystem() {
  void* timer = nullptr;
  {
    qon::ScopedLock lock(soundLock());
    // The timer may still be running or already wait to be stopped; taking both handles out under
    // the lock keeps another thread from stopping it again.
    timer = mgr().timerHandle ? mgr().timerHandle : mgr().timerToStop;
    mgr().timerHandle = nullptr;
    mgr().timerToStop = nullptr;
    mgr().started = false;
  }
  if (timer) ClassicShell().StopMultimediaTimer(timer);
  // Takes the plain lock, not the guard: the guard's depth count lives in the state being rebuilt
  // and would be lost between entry and exit.
  qon::ScopedLock lock(soundLock());
  g_soundSystem->~SoundSystemState();
  new (g_soundSystem) SoundSystemState();
}

qon::CriticalSection& soundLock() {
  // Kept outside SoundSystemState, so the lock survives a reset that happens while it is held.
  static qon::CriticalSection lock;
  return lock;
}

void enterSoundLock() {
  soundLock().Enter();
  // Counted after entering, so the lock itself protects the count. Nested entries by one thread
  // raise it further.
  ++mgr().lockDepth;
}

void leaveSoundLock() {
  void* stop = nullptr;
  SoundManagerState& m = mgr();
  // Acts on the outermost exit alone. A timer step leaves the handle in place, for another
  // thread's next exit to pick up.
  if (--m.lockDepth == 0 && m.timerToStop && !t_inTimerStep) {
    stop = m.timerToStop;
    m.timerToStop = nullptr;
  }
  soundLock().Leave();
  // Stopped after the lock is released, so a step waiting for it can enter and finish.
  if (stop) ClassicShell().StopMultimediaTimer(stop);
}

// Returns a pointer into the sound's own block, not a copy, so it holds only while that block
// stays in place. The index counts from 0 among chunks with the same tag; an empty result means
// not found or not readable.
SoundChunk findSoundChunk(int sound, uint32_t tag, int index) {
  namespace sf = sound_format;
  const SoundManagerState& m = mgr();
  if (!m.soundData || m.headerOffset < 0) return {};
  uint32_t size = 0;
  const uint8_t* base = m.soundData(sound, &size);
  const uint32_t offset = static_cast<uint32_t>(m.headerOffset);
  // The size is compared with the offset first, so the unsigned subtraction after it cannot wrap.
  if (!base || size < offset || size - offset < sf::kChunkHeader) return {};
  const uint8_t* list = base + offset + sf::kChunkHeader;
  // The list may not run past the sound's bytes.
  const uint32_t end = std::min<uint32_t>(qon::LoadBE32(base + offset + 4), size - offset - sf::kChunkHeader);
  // Accepts a chunk only if its header and data both fit before end. With end 20, a chunk at 0 may
  // hold 12 bytes; 13 is refused. An accepted chunk therefore never moves the position past end.
  auto chunkAt = [&](uint32_t position, uint32_t* chunkTag, uint32_t* length) {
    if (position > end || end - position < sf::kChunkHeader) return false;
    *chunkTag = qon::LoadLE32(list + position);
    *length = qon::LoadBE32(list + position + 4);
    return *length <= end - position - sf::kChunkHeader;
  };
  uint32_t position = 0;
  uint32_t chunkTag = 0;
  uint32_t length = 0;
  if (chunkAt(0, &chunkTag, &length) && (chunkTag == sf::kTagGMD || chunkTag == sf::kTagADL || chunkTag == sf::kTagROL)) {
    // Device chunks: the search goes on inside "GMD " when there is one.
    for (uint32_t at = 0; chunkAt(at, &chunkTag, &length); at += sf::kChunkHeader + length) {
      // Without a "GMD " chunk the position stays 0 and the outer list itself is searched.
      if (chunkTag == sf::kTagGMD) {
        position = at + sf::kChunkHeader;
        break;
      }
    }
  }
  while (chunkAt(position, &chunkTag, &length)) {
    if (chunkTag == tag) {
      if (index == 0) return {list + position + sf::kChunkHeader, length};
      --index;
    }
    position += sf::kChunkHeader + length;
  }
  return {};
}

int groupVolumeOf(int group) { return isGroup(group) ? mgr().groupVolume[group] : mgr().masterVolume; }
int groupPlayerLimitOf(int group) { return isGroup(group) ? mgr().groupPlayerLimit[group] : -1; }
int getCallContext() { return mgr().callContext; }
void setCallContext(int value) { mgr().callContext = value; }
int soundMasterVolume() { return mgr().masterVolume; }

int dispatchSoundCommand(int number, const int* a) {
  SoundManagerState& m = mgr();
  if (number < 0 || number >= 1024) return -1;
  if (!m.started) return -1;  // only the typed start-up comes before it
  // 268 is 256 + 12, so it reaches the music driver as its command 12. Numbers from 512 go to the
  // digital driver, and those from 768 find an empty slot and give -1.
  if (number >= 256) {
    const SoundDriver* driver = slotDriver(number / 256);
    if (!driver || !driver->command) return -1;
    return driver->command(number % 256, a);
  }
  switch (number) {
    case 1: return shutDown();
    case 2: return orOverDrivers(&SoundDriver::pause);
    case 3: return orOverDrivers(&SoundDriver::resume);
    case 6: return setMasterVolume(a[0]);
    case 7: return m.masterVolume;
    case 8: return forOwner(a[0], &SoundDriver::start);
    case 9: return forOwner(a[0], &SoundDriver::stop);
    case 10: return forOwner(a[0], &SoundDriver::query);
    case 11: return orOverDrivers(&SoundDriver::stopAll);
    case 12: return owningSlot(a[0]);
    case 13: return forOwner(a[0], &SoundDriver::status);
    case 16: {
      const SoundDriver* driver = slotDriver(owningSlot(a[0]));
      if (!isGroup(a[1]) || !driver || !driver->setGroup) return -1;
      return driver->setGroup(a[0], a[1]);
    }
    case 17: return setGroupVolume(a[0], a[1]);
    case 18:
      if (!isGroup(a[0])) return -1;
      m.groupPlayerLimit[a[0]] = a[1];
      return 0;
    default: return -1;  // 0, 4, 5 and 15 take addresses: typed calls only; 14 is unused
  }
}

int SoundCommand(int number, int a1, int a2, int a3, int a4, int a5, int a6, int a7) {
  SoundLockGuard guard;
  const int args[7] = {a1, a2, a3, a4, a5, a6, a7};
  // The context is 0 during the command and put back afterwards, so a nested call leaves its
  // caller's context intact.
  const int saved = getCallContext();
  setCallContext(0);
  const int result = dispatchSoundCommand(number, args);
  setCallContext(saved);
  return result;
}

int soundStartUp(SoundInitRecord& record) {
  SoundLockGuard guard;
  SoundManagerState& m = mgr();
  const SoundDriver* first = slotDriver(1);
  if (m.started || !first || !first->timer) return -1;
  const int saved = m.callContext;
  m.callContext = 0;
  m.slotOneTimer = first->timer;
  m.masterVolume = 127;
  for (int g = 0; g < kSoundGroups; ++g) m.groupSetting[g] = m.groupVolume[g] = m.groupPlayerLimit[g] = 127;
  m.soundData = record.soundData;
  m.headerOffset = record.headerOffset;
  // Runs from the highest slot down, so the digital driver is ready before music. If music then
  // fails, the inner loop terminates the digital driver again.
  for (int slot = kSoundSlots - 1; slot >= 1; --slot) {
    const SoundDriver* driver = slotDriver(slot);
    if (!driver) continue;
    if (driver->init && driver->init(record) != 0) {
      for (int up = slot + 1; up < kSoundSlots; ++up) {
        const SoundDriver* started = slotDriver(up);
        if (started && started->terminate) started->terminate();
      }
      m.callContext = saved;
      return -1;
    }
  }
  m.started = true;
  m.timerHandle = ClassicShell().StartMultimediaTimer(3000, &soundTimerCallback);
  record.deviceCount = 0;
  // The caller gets a pointer to the manager's own table, not a copy.
  record.devices = m.devices;
  m.deviceCount = 0;
  uint32_t version = 16;
  int result = 0;
  for (int slot = 1; slot < kSoundSlots && result == 0; ++slot) {
    // Each slot moves the word up one byte, even an empty one, so the drivers' ids keep fixed
    // places. After slot 1 the 16 has become 0x1000, and an id of 5 makes it 0x1005.
    version *= 256;
    const SoundDriver* driver = slotDriver(slot);
    if (!driver) continue;
    if (driver->id) version |= static_cast<uint32_t>(static_cast<int32_t>(driver->id()));
    const DeviceEntry* entries = nullptr;
    const int count = driver->deviceEntries ? driver->deviceEntries(&entries) : 0;
    for (int i = 0; i < count; ++i) {
      // A full table undoes the whole start-up; the result of -1 also ends the outer loop.
      if (m.deviceCount == kMaxDeviceEntries) {
        stopTimerLater();
        terminateDrivers();
        m.started = false;
        result = -1;
        break;
      }
      m.devices[m.deviceCount++] = entries[i];
      record.deviceCount = m.deviceCount;
    }
  }
  m.callContext = saved;
  if (result != 0) return -1;
  m.versionWord = version;
  return static_cast<int>(version);
}

int soundSaveState(uint8_t* destination, int size) {
  SoundLockGuard guard;
  SoundManagerState& m = mgr();
  if (!m.started || !destination || size < 4) return -1;
  // The version word leads the block, and a restore under a different set of driver ids is refused
  // by it. The drivers' parts follow without lengths, so their order and sizes are the format.
  qon::StoreLE32(destination, m.versionWord);
  int offset = 4;
  for (int slot = 1; slot < kSoundSlots; ++slot) {
    const SoundDriver* driver = slotDriver(slot);
    if (!driver || !driver->save) continue;
    const int written = driver->save(destination + offset, size - offset);
    if (written < 0) return -1;
    offset += written;
  }
  return offset;
}

int soundRestoreState(const uint8_t* source, int size) {
  SoundLockGuard guard;
  SoundManagerState& m = mgr();
  if (!m.started || !source || size < 4 || qon::LoadLE32(source) != m.versionWord) return -1;
  // The whole block is checked before anything changes.
  int offset = 4;
  for (int slot = 1; slot < kSoundSlots; ++slot) {
    const SoundDriver* driver = slotDriver(slot);
    if (!driver || !driver->restore) continue;
    const int taken = driver->checkRestore ? driver->checkRestore(source + offset, size - offset) : 0;
    if (taken < 0) return -1;
    offset += taken;
  }
  // Comes after the checks, so a refused block leaves the current sounds playing.
  orOverDrivers(&SoundDriver::stopAll);
  offset = 4;
  for (int slot = 1; slot < kSoundSlots; ++slot) {
    const SoundDriver* driver = slotDriver(slot);
    if (driver && driver->restore) offset += driver->restore(source + offset, size - offset);
  }
  return 0;
}

int soundCallBack(void (*function)(void* user, void* data), void* user, void* data) {
  SoundLockGuard guard;
  if (!mgr().started || !function) return -1;
  const int saved = getCallContext();
  setCallContext(0);
  function(user, data);
  setCallContext(saved);
  return 0;
}

// The empty body is the point: leaving the guard at depth 0 stops a timer that waits for it.
void stopPendingSoundTimer() { SoundLockGuard guard; }

void soundTimerCallback() {
  // Set before the guard is taken and cleared after it is gone, so leaveSoundLock still sees it on
  // the step's own exit.
  t_inTimerStep = true;
  {
    SoundLockGuard guard;
    SoundManagerState& m = mgr();
    // The lock lets its own thread in again, so inTimer is what keeps a step from running inside
    // another.
    if (m.started && !m.inTimer) {
      m.inTimer = true;
      digitalBufferStep();
      if (m.slotOneTimer) m.slotOneTimer();
      m.inTimer = false;
    }
  }
  t_inTimerStep = false;
}

}  // namespace vrask
