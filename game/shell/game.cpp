#include "game/shell/game.h"

// Sections: construction, pre-initialisation and Init, the start-up steps,
// Shutdown, small accessors.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "classic/engine/main_loop.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_data_faults.h"
#include "classic/host/classic_file_shim.h"
#include "game/screen/stand_in_tasks.h"
#include "game/shell/game_classic_services.h"
#include "game/shell/least_shell_services.h"
#include "game/tasks/ui_task_interfaces.h"
#include "game/text/builtin_texts.h"
#include "platform/file.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/texture_cache.h"
#include "runtime/io/async_io.h"
#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "runtime/thread_manager.h"
#include "twodee/twodee_resources.h"

namespace {

Game* g_game = nullptr;

// The remastered data types and the Room class the shell reads from "room".
// Their loaders come with the remastered data; until then a load finds nothing.
void* LoadNothing(qon::ResourceManager*, const qon::String*, qon::ResourceLoadContext*) { return nullptr; }
void FreeNothing(void*) {}

struct DataType {
  const char* type;
  const char* className;
  qon::ResourceFreeFn free;
};
constexpr DataType kRemasteredDataTypes[] = {
    {"table", "Table", FreeNothing},
    {"hinttabledata", "HintTableData", FreeNothing},
    {"room", "Room", FreeRoomFacts},
    {"roomdata", "RoomData", FreeNothing},
    {"costume", "Costume", FreeNothing},
    {"costumedata", "CostumeData", FreeNothing},
    {"limbanimdata", "LimbAnimData", FreeNothing},
};

// The font table: face and size of entries 1-7; entry 0 is entry 2's font.
struct FontEntry {
  int32_t face;
  int32_t size;
};
constexpr FontEntry kFontTable[8] = {{1, 36}, {0, 24}, {1, 36}, {2, 42}, {4, 32}, {3, 48}, {3, 110}, {5, 96}};

const char* const kClassicDataFiles[] = {"classic/en/quorbant.000", "classic/en/quorbant.001"};
constexpr const char* kArchiveName = "quorb.ant";
// The fatal box's reason when a file could not be opened for want of descriptors.
constexpr const char* kTooManyFilesOpenKey = "MENU_TOO_MANY_FILES_OPEN";

}  // namespace

Game* Game::Get() { return g_game; }

// --- Construction ---

// Construction allocates nothing: the "Global" heap has no memory until the
// host's CreateHeaps gave it its region. The least subsystems come in PreInit.
Game::Game(ShellSubsystems subsystems, const GameHeapSizes& heaps)
    : heapSizes_(heaps),
      subsystems_(std::move(subsystems)),
      classicEntry_(&Game::ClassicJobEntry),
      options_(nullptr) {
  rendering_.SetSceneFactory(subsystems_.scenes.get());
  g_game = this;
}

Game::~Game() {
  if (g_game == this) g_game = nullptr;
  delete zindleFrame_;
  delete[] zindlePixels_;
}

// --- Pre-initialisation and Init ---

void Game::CompleteSubsystems() {
  FillLeastSubsystems(&subsystems_);
  if (!subsystems_.tasks && subsystems_.makeTasks != nullptr) subsystems_.tasks = subsystems_.makeTasks(this);
  if (!subsystems_.tasks) subsystems_.tasks = std::make_unique<StandInTaskFactory>(this, &taskRoot_);
  options_.SetAudio(subsystems_.audio.get());
}

bool Game::PreInit() {
  if (!CreateHeaps()) return false;
  CompleteSubsystems();
  OnHeapsCreated();
  if (!InitPlatform()) return false;
  state_ = kGamePreInitialised;
  return true;
}

bool Game::Init(void* nativeWindow) {
  (void)nativeWindow;
  if (state_ != kGamePreInitialised) return false;
  initStarted_ = true;
  qon::FileSystem::Instance().Initialize(&ioHeap_, true);
  qon::AsyncIO::Instance().Initialize(&ioHeap_);
  jobScheduler_.Initialize();
  classicScheduler_.Initialize();
  // The remastered assets. An archive that is there and cannot be mounted is
  // damaged; a missing one fails the start when the data lives in it.
  std::string why;
  archiveMounted_ = qon::FileSystem::Instance().Mount(qon::Path(kArchiveName), qon::FileSystem::RootMountPoint(), &why);
  const bool there = access(kArchiveName, F_OK) == 0;
  if (!archiveMounted_ && (subsystems_.needsArchive || there)) {
    FailStartup("MENU_DATA_FAIL", kArchiveName, why.c_str(), there ? FileFault::kDamaged : FileFault::kMissing);
  }
  // Its tables may be whole while the members' bytes are not all there, or
  // be damaged themselves and place members past the end of a whole file.
  uint64_t missing = 0;
  switch (qon::FileSystem::Instance().GetArchiveFit(qon::FileSystem::RootMountPoint(), &missing)) {
    case qon::FileSystem::ArchiveFit::kCutShort: {
      const std::string cut = "the file is cut short: " + std::to_string(missing) + " bytes of its members are missing";
      FailStartup("MENU_DATA_FAIL", kArchiveName, cut.c_str(), FileFault::kCutShort);
      break;
    }
    case qon::FileSystem::ArchiveFit::kTablesPastEnd:
      FailStartup("MENU_DATA_FAIL", kArchiveName, "its tables place members past the end of the file",
                  FileFault::kDamaged);
      break;
    case qon::FileSystem::ArchiveFit::kWhole:
      break;
  }

  BeginAudioStart();

  resources_ = new qon::ResourceManager(&resourceHeap_);
  if (!resources_->Init(&resourceHeap_)) {
    std::fprintf(stderr, "Game::Init: the resource manager could not be created\n");
    UndoInit();
    return false;
  }
  if (subsystems_.registerResourceTypes != nullptr) subsystems_.registerResourceTypes(resources_);
  for (const DataType& type : kRemasteredDataTypes) {
    resources_->RegisterType(type.type, type.className, LoadNothing, type.free);
  }
  if (!rendering_.Init(this, resources_)) {
    std::fprintf(stderr, "Game::Init: frame composition could not be initialised\n");
    UndoInit();
    return false;
  }
  SubscribeDisplayChanged();
  rendering_.CreateLoadingIndicator();
  subsystems_.rooms->SetResourceManager(resources_);
  subsystems_.input->Init();
  if (!CreatePlatformServices()) {
    std::fprintf(stderr, "Game::Init: the platform services could not be created\n");
    UndoInit();
    return false;
  }
  InstallClassicHostServices(this);
  classic_snapshot::Create();
  taskRoot_.BuildTaskTree(this, subsystems_.tasks.get(), &rendering_);
  taskTreeBuilt_ = true;
  // The effect handlers' manager (its lighting passes compile their shaders)
  // is made while the splash shows (DoNextStartupChore).
  if (classicObjectMap_.Capacity() < 4) classicObjectMap_.Reserve(4);
  state_ = kGameInitialised;
  return true;
}

// What a failed Init set up goes again, in reverse: no thread, heap block or
// registration outlives the failure. The state stays 1.
void Game::UndoInit() {
  if (audioStart_.IsValid()) FinishAudioStart();
  UnsubscribeDisplayChanged();
  rendering_.DestroyLoadingIndicator();
  rendering_.Shutdown();
  if (resources_ != nullptr) {
    if (subsystems_.releaseResources != nullptr) subsystems_.releaseResources();
    resources_->Update();
    Renderer::ReleaseRenderResources();
    TwoDee::ReleaseResourceManager();
    delete resources_;
    resources_ = nullptr;
  }
  classicScheduler_.Shutdown();
  jobScheduler_.Shutdown();
  qon::FileSystem& files = qon::FileSystem::Instance();
  if (files.IsMounted(qon::FileSystem::RootMountPoint())) files.Unmount(qon::FileSystem::RootMountPoint());
  qon::AsyncIO::Instance().Shutdown();
  files.Shutdown();
  initStarted_ = false;
}

// --- Start-up steps (fiber jobs) ---

bool Game::StartAudio() { return subsystems_.audio->Start(); }

int32_t Game::AudioStartEntry(void* game) {
  auto* self = static_cast<Game*>(game);
  self->audioStartResult_ = self->StartAudio();
  self->audioStarted_ = true;
  return 0;
}

void Game::BeginAudioStart() {
  audioStarted_ = false;
  audioStart_ = qon::ThreadManager::Instance().CreateThread("Audio Start", &Game::AudioStartEntry, this);
  if (audioStart_.IsValid() && !audioStart_.Start()) audioStart_.Reset();
}

bool Game::FinishAudioStart() {
  if (!audioStart_.IsValid()) return StartAudio();
  audioStart_.Join();
  audioStart_.Reset();
  return audioStartResult_;
}

int32_t Game::StartupStepOne() {
  // The splash needs no fonts: the font directory is read while it shows.
  subsystems_.saves->ResetSettings();
  const bool texts = subsystems_.localization->Load(subsystems_.saves->GetTextLanguage(), &localizationHeap_);
  // A failure raised before the texts were there is the first one: its box shows now.
  if (pendingFatal_ != nullptr) {
    const char* key = pendingFatal_;
    pendingFatal_ = nullptr;
    ShowFatalStartupError(key);
  }
  if (!texts) {
    FailStartup("MENU_DATA_FAIL", subsystems_.localization->GetFailedFile(), subsystems_.localization->GetFailure(),
                FileFault::kInData);
  }
  if (startupFailed_) {
    // Only the fatal box runs from here on, in the interface font when the
    // folder has one (the font table is otherwise made while the splash shows).
    subsystems_.fonts->Load();
    LoadFonts();
    taskRoot_.ActivateMenus();
    return 0;
  }
  taskRoot_.PushSplash(subsystems_.localization->LocalizeName("Splash"));
  if (!FinishAudioStart()) {
    FailStartup("MENU_AUDIO_INIT_FAIL", "", "the sound could not be started", FileFault::kNone);
    return 0;
  }
  return 1;
}

int32_t Game::StartupStepTwo() {
  // What the splash had no time for; a classic file the game cannot be played
  // from is reported now, before the title, and the start goes no further.
  while (DoNextStartupChore()) {
  }
  if (startupFailed_) {
    taskRoot_.ActivateMenus();
    return 0;
  }
  if (!taskRoot_.BuildGameplayTasks()) {
    taskRoot_.ActivateMenus();
    return 0;
  }
  taskRoot_.PrepareStartTasks();
  return 1;
}

bool Game::DoNextStartupChore() {
  if (startupFailed_) return false;
  switch (choresDone_++) {
    case 0:
      // Without its font directory the game could show no text.
      if (!subsystems_.fonts->Load() && subsystems_.fonts->GetFailedFile()[0] != 0) {
        FailStartup("MENU_DATA_FAIL", subsystems_.fonts->GetFailedFile(), subsystems_.fonts->GetFailure(),
                    FileFault::kInData);
      }
      LoadFonts();
      return true;
    case 1:
      InitEffects();
      return true;
    case 2:
      ReadClassicFiles();
      return true;
    default:
      return false;
  }
}

void Game::InitEffects() {
  if (!subsystems_.effects->IsInitialized()) subsystems_.effects->Init(this);
}

bool Game::ReadClassicFiles() {
  bool read = true;
  for (const char* name : kClassicDataFiles) {
    if (!ClassicFileShim::RegisterMemoryFile(name)) {
      FailStartup("MENU_DATA_FAIL", name, "the classic game's file is missing or cannot be read", FileFault::kMissing);
      read = false;
    }
  }
  if (!read) return false;
  // The index and every room and resource it names, as the engine will read them.
  vrask::DataFileFault fault;
  if (!CheckClassicDataFolder(&fault)) {
    const FileFault kind = fault.kind == vrask::DataFileFaultKind::kCutShort  ? FileFault::kCutShort
                           : fault.kind == vrask::DataFileFaultKind::kMissing ? FileFault::kMissing
                                                                               : FileFault::kDamaged;
    FailStartup("MENU_DATA_FAIL", fault.file.c_str(), fault.why.c_str(), kind);
    return false;
  }
  return true;
}

// --- Start-up failures ---

void Game::FailStartup(const char* key, const char* file, const char* why, FileFault fault) {
  std::string shown = file != nullptr ? file : "";
  std::string detail = why != nullptr ? why : key;
  const bool given = !shown.empty();
  // Whatever the reader made of it, a file whose open the system refused for
  // want of descriptors is no fault of the data: the player is told the cause.
  bool unopened = given && platform::WasOpenRefusedForWantOfDescriptors(shown.c_str());
  if (fault == FileFault::kInData || fault == FileFault::kUnreadableInData) {
    const bool unreadable = fault == FileFault::kUnreadableInData;
    NameTheFilePlayersHave(&shown, &detail, &fault);
    if (unreadable && fault == FileFault::kDamaged) fault = FileFault::kUnreadable;
  }
  const bool named = !shown.empty();
  // A member of the archive: the archive's own open may be the one refused.
  const bool member = given && shown != file;
  if (given && !unopened && member) unopened = platform::WasOpenRefusedForWantOfDescriptors(shown.c_str());
  // A file that is not there at all is missing, whatever opens of its name
  // were refused before.
  if (unopened && (fault == FileFault::kMemberMissing || fault == FileFault::kMissing)) {
    const bool held = archiveMounted_ && qon::FileSystem::Instance().IsArchiveMember(qon::Path(file));
    unopened = held || access(file, F_OK) == 0;
  }
  if (unopened && fault != FileFault::kNone) {
    detail = member ? std::string(file) + ": " + platform::kNoDescriptorsWords : platform::kNoDescriptorsWords;
    fault = FileFault::kNoDescriptors;
    if (std::strcmp(key, "MENU_DATA_FAIL") == 0) key = kTooManyFilesOpenKey;
  }
  std::fprintf(stderr, "zembrolia: %s%s%s\n", shown.c_str(), named ? ": " : "", detail.c_str());
  if (!startupFailed_ && named) {
    failedFile_ = shown;
    failedWhy_ = detail;
    failedFault_ = fault;
    const bool namesMember = fault == FileFault::kMemberMissing || (fault == FileFault::kNoDescriptors && member);
    failedMember_ = namesMember && file != nullptr ? file : "";
  }
  startupFailed_ = true;
  ShowFatalStartupError(key);
}

// A piece of the data by its data name: the box names the file the player
// can find. A loose file that serves the name is damaged; a member of the
// archive makes the archive damaged (stderr keeps the member), and a name
// missing from it is a member missing (the box names the member too, as
// stderr does); a name served by neither is missing, from the loose folder it
// belongs in (one the data folder has, as "fonts/") or, without an archive,
// from the data folder.
void Game::NameTheFilePlayersHave(std::string* shown, std::string* detail, FileFault* fault) const {
  qon::FileSystem& files = qon::FileSystem::Instance();
  const qon::Path path(shown->c_str());
  if (!shown->empty() && files.IsLooseFile(path)) {
    *fault = FileFault::kDamaged;
    return;
  }
  const size_t slash = shown->rfind('/');
  std::error_code ignored;
  const bool looseFolder = slash != std::string::npos && slash > 0 &&
                           std::filesystem::is_directory(shown->substr(0, slash), ignored);
  const bool held = !shown->empty() && files.IsArchiveMember(path);
  if (archiveMounted_ && (held || !looseFolder)) {
    *fault = held || shown->empty() ? FileFault::kDamaged : FileFault::kMemberMissing;
    *detail = *shown + ": " + *detail;
    *shown = kArchiveName;
    return;
  }
  *fault = FileFault::kMissing;
}

void Game::ReloadTexts(int32_t language) {
  if (!subsystems_.localization->Load(language, &localizationHeap_)) {
    FailStartup("MENU_DATA_FAIL", subsystems_.localization->GetFailedFile(), subsystems_.localization->GetFailure(),
                FileFault::kInData);
  }
}

bool Game::ReloadLocalization(int32_t language) {
  const bool loaded = subsystems_.localization->Load(language, &localizationHeap_);
  // The game plays on with the keys for texts; the player is told on stderr which file failed.
  if (!loaded) {
    std::fprintf(stderr, "Localization: %s: %s\n", subsystems_.localization->GetFailedFile(),
                 subsystems_.localization->GetFailure());
  }
  return loaded;
}

const char* Game::LookupText(const char* key) { return TextOrBuiltIn(key, subsystems_.localization->Lookup(key)); }

int32_t Game::StepOneJob(void* game) { return static_cast<Game*>(game)->StartupStepOne(); }
int32_t Game::StepTwoJob(void* game) { return static_cast<Game*>(game)->StartupStepTwo(); }

// --- Display-changed handlers of the layers above ---

namespace {

// One handler of the display-changed event calling a plain function; the
// token the caller keeps.
struct DisplayHook {
  void (*fn)(void* data);
  void* data;
  TwoDee::UI::Event<void>::Handler* handler;
  void Call() { fn(data); }
};

}  // namespace

void* Game::AddDisplayChangedHandler(void (*fn)(void* data), void* data) {
  TwoDee::UI::Event<void>* event = GetDisplayChangedEvent();
  if (event == nullptr || fn == nullptr) return nullptr;
  auto* hook = new DisplayHook{fn, data, nullptr};
  hook->handler = event->Subscribe(hook, &DisplayHook::Call);
  return hook;
}

void Game::RemoveDisplayChangedHandler(void* token) {
  auto* hook = static_cast<DisplayHook*>(token);
  if (hook == nullptr) return;
  if (TwoDee::UI::Event<void>* event = GetDisplayChangedEvent()) event->RemoveFromChain(hook->handler);
  delete hook;
}

void Game::PrepareNewGame() {
  ApplyArtMode();
  subsystems_.trackers->StopCommentary();
  subsystems_.saves->ResetCurrentSlot();
  subsystems_.effects->SetPaused(false);
  if (GameplayOverlay* overlay = taskRoot_.GetOverlay()) overlay->CloseAllAndClearSentence();
}

// --- Shutdown ---

bool Game::Shutdown() {
  state_ = kGameShuttingDown;
  if (audioStart_.IsValid()) FinishAudioStart();
  StopZindleGame(true);
  ReleaseFonts();
  taskRoot_.ReleaseCachedMenus();
  if (classicObjectMap_.IsEmpty() && classicObjectMap_.Capacity() > 0) classicObjectMap_.FreeStorage();
  rendering_.Shutdown();
  if (IsClassicGameRunning() || classicRunning_) StopClassicFiber();
  classic_snapshot::DestroyAll();
  // Jobs still in the schedulers end here: a room-load job sees state 6 and returns.
  classicScheduler_.Shutdown();
  jobScheduler_.Shutdown();
  subsystems_.fonts->Release();
  ClassicFileShim::FreeMemoryFiles();
  DestroyPlatformServices();
  UnsubscribeDisplayChanged();
  if (subsystems_.effects->IsInitialized()) subsystems_.effects->Shutdown();
  if (resources_ != nullptr) resources_->Update();
  subsystems_.localization->Destroy();
  if (taskTreeBuilt_) {
    taskRoot_.DestroyTaskTree();
    taskTreeBuilt_ = false;
  }
  SetRoomData(qon::ResourceHandle());
  subsystems_.audio->Destroy();
  RemoveClassicHostServices(this);
  rendering_.DestroyLoadingIndicator();
  Renderer::Shutdown();
  // The room cache's rooms and costumes go with the manager; the costumes' texture
  // cache ends (its decoding threads joined) before the surfaces it holds go.
  subsystems_.rooms->Shutdown();
  if (resources_ != nullptr) {
    if (subsystems_.releaseResources != nullptr) subsystems_.releaseResources();
    resources_->Update();
    Renderer::TextureCache::DestroyInstance();
    Renderer::ReleaseRenderResources();
    TwoDee::ReleaseResourceManager();
    delete resources_;
    resources_ = nullptr;
  }
  subsystems_.input->Shutdown();
  qon::FileSystem& files = qon::FileSystem::Instance();
  if (files.IsMounted(qon::FileSystem::RootMountPoint())) files.Unmount(qon::FileSystem::RootMountPoint());
  qon::AsyncIO::Instance().Shutdown();
  files.Shutdown();
  state_ = kGameShutDown;
  return true;
}

// --- Small accessors ---

float Game::GetBlendedValue() const {
  // The blend pair is (1, 1) and nothing writes it: the display scale is 1.
  constexpr float kFirst = 1.0f, kSecond = 1.0f;
  return (kFirst - kSecond) * currentBlend_ + kSecond;
}

bool Game::IsArtBlendRunning() const {
  return currentBlend_ != blendTarget_ || std::isnan(currentBlend_) || std::isnan(blendTarget_);
}

void Game::SetPlayAreaScreenRect(float x, float y, float width, float height) {
  screenRect_[0] = x, screenRect_[1] = y, screenRect_[2] = width, screenRect_[3] = height;
}

void Game::SetPlayAreaClassicRect(float x, float y, float width, float height) {
  classicRect_[0] = x, classicRect_[1] = y, classicRect_[2] = width, classicRect_[3] = height;
}

void Game::SetUserState(int32_t state) {
  userState_ = state;
  if (state == 0) {
    subsystems_.saves->SetEnabled(1);
    subsystems_.trackers->SetUserEnabled(true);
  } else if (state == 1) {
    subsystems_.saves->SetEnabled(0);
    subsystems_.trackers->SetUserEnabled(false);
  }
}

void Game::ReadAndApplySettings() {
  subsystems_.saves->ReadSettings();
  subsystems_.saves->ApplySettings();
}

void Game::SetTextLanguage(int32_t language) {
  subsystems_.saves->SetTextLanguage(language);
  vrask::ClassicCommandRing::Post(vrask::kCmdRedrawVerbs, 0, nullptr);
}

void Game::LoadFonts() {
  for (int i = 1; i < 8; ++i) fonts_[i] = subsystems_.fonts->FindBestFont(kFontTable[i].face, kFontTable[i].size);
  fonts_[0] = fonts_[2];
  if (resources_ != nullptr) {
    for (qon::ResourceHandle& font : fonts_) {
      if (!font.IsNull()) resources_->EnsureLoaded(font);
    }
  }
}

const TwoDee::Text::SpriteFont* Game::GetTextFont(int32_t index) {
  if (index < 0 || index >= 8) return nullptr;
  return TwoDee::GetReadyFont(fonts_[index]);
}

void Game::ReleaseFonts() {
  for (qon::ResourceHandle& font : fonts_) font.Reset();
}

void Game::ClearClassicObjectMap() { classicObjectMap_.ClearItems(); }

void Game::ProjectToScreen(float* x, float* y) {
  float clip[4];
  rendering_.FrameToClip(*x, *y, clip);
  const Renderer::ViewportRecord viewport = Renderer::GetViewport();
  *x = (clip[0] + 1.0f) * 0.5f * static_cast<float>(viewport.width);
  *y = (1.0f - clip[1]) * 0.5f * static_cast<float>(viewport.height);
}

MenuButtons Game::GetMenuButtons() {
  MenuButtons buttons;
  buttons.accept = subsystems_.input->TakeAcceptPress();
  buttons.back = subsystems_.input->TakeBackPress();
  buttons.click = subsystems_.input->TakeClick();
  return buttons;
}

bool Game::GetControlsModeBit() { return subsystems_.input->GetControlsModeBit(); }
