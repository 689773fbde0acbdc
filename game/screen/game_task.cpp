/*
 * Keeps the task stacks for the game, the menus and the native menus, and drives them once per
 * frame. BuildTaskTree comes first: it makes the stacks and fetches the sprite buffer that splash,
 * title, menus and message boxes are created with; gameplay tasks and start menus are added later,
 * and Update then runs them. Apart from the splash, tasks reach a stack through its queue, and the
 * stack holds them from then on. Other threads leave message box and save icon requests under
 * locks, which Update takes up on the main thread. The title fade, the autosave clock and the
 * menu's television sounds run off the same Update.
 */
#include "game/screen/game_task.h"

#include <string>

#include "game/saves/game_options.h"
#include "game/screen/game_rendering.h"
#include "game/screen/game_task_host.h"
#include "game/screen/start_game_task.h"
#include "game/services/shell_audio.h"
#include "game/services/shell_services.h"
#include "game/tasks/task_factory.h"
#include "game/tasks/task_list.h"
#include "game/tasks/task_stack.h"
#include "game/tasks/ui_task_interfaces.h"
#include "game/view/view_layout.h"
#include "render/render_device.h"
#include "runtime/hash_name.h"
#include "runtime/job.h"
#include "scene/presentation_index.h"
#include "twodee/image.h"
#include "twodee/random_float.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"

namespace {

// The host's game state in which OnBack and OpenZindleMenu act; in any other state both return
// without opening a menu.
constexpr int32_t kRunningState = 4;
constexpr const char* kChannelSwitchSound = "MENU_TV_CHANNELSWITCH";
constexpr const char* kAutosaveSheet = "Autosave";
constexpr const char* kAutosaveIcon = "icon";
constexpr float kAutosaveIconPosition = 0.075f;  // of the display rectangle, from its top-left corner

// Takes the pointer by reference so the caller's field ends up null. That lets DestroyTaskTree run
// a second time, as it does when the destructor follows an explicit call.
template <typename T>
void StopAndRelease(T*& task) {
  if (!task) return;
  task->Stop();
  task->Release();
  task = nullptr;
}

// Outside a job nothing could load what we wait for; a job being cancelled
// (the program shutting down) waits no longer.
bool MayWait() {
  // Without a valid job this gives false, so the wait loops in PrepareStartTasks end at once
  // instead of spinning on a load that cannot proceed.
  const qon::JobHandle job = qon::Job::GetCurrent();
  return job.IsValid() && job.GetState() != qon::Job::kCancelRequested;
}

}  // namespace

// The first television channel change is due 12 to 16 seconds after the menu's TV timer begins to
// count; UpdateTvChannelTimer draws a new delay after each change.
GameTask::GameTask() {
  tvTimer_.Restart();
  nextSwitchDelay_ = RandomFloat(12.0f, 16.0f);
}

// The cached menus are on no stack, so tearing down the tree does not release them and they need
// their own call.
GameTask::~GameTask() {
  DestroyTaskTree();
  ReleaseCachedMenus();
}

// --- Start-up and shut-down ---

void GameTask::BuildTaskTree(GameTaskHost* host, TaskFactory* factory, GameRendering* rendering) {
  // The factory must not be null, while host and rendering may be at this point. The calling
  // thread is remembered as the main thread, so the tree has to be built there.
  host_ = host;
  factory_ = factory;
  rendering_ = rendering;
  mainThread_ = std::this_thread::get_id();
  gameStack_ = new TaskStack("Game State", false);
  gameStack_->Start();
  menuStack_ = new TaskStack("Menu State", false);
  menuStack_->Start();
  nativeMenuStack_ = new TaskStack("Native Menu State", true);
  nativeMenuStack_->Start();
  // The stacks get this object as a bare pointer for their callback, so they must be gone before
  // it is; the destructor sees to that through DestroyTaskTree.
  for (TaskStack* stack : {gameStack_, menuStack_, nativeMenuStack_}) stack->SetAfterOperation(&RefreshPointer, this);
  menuRenderTasks_ = new TaskList("Menu Render Tasks");
  menuRenderTasks_->Start();
  // Without a menu render task mainBuffer_ is not set here, which is why the drawing code below
  // tests it for null.
  if (SpriteBufferRenderTask* menuRender = factory_->CreateMenuRenderTask()) {
    menuRenderTasks_->Add(menuRender);  // starts it: its buffer exists from here on
    mainBuffer_ = menuRender->GetSpriteBuffer();
  }
  if (rendering_) rendering_->SetMainSpriteBuffer(mainBuffer_);
  autosaveTimer_.Restart();
  PresentationSprites* sprites = host_ != nullptr ? host_->GetSprites() : nullptr;
  autosaveSheet_ = sprites != nullptr ? sprites->FindBundle(kAutosaveSheet) : qon::ResourceHandle();
  indicator_.Setup(autosaveSheet_, 0, kAutosaveIconPosition, kAutosaveIconPosition);
  // Requests come in under this lock, so the reset takes it too. A request made before the tree
  // was built is dropped.
  qon::ScopedLock hold(saveIndicatorLock_);
  saveIndicatorRequested_ = false;
}

void GameTask::RefreshPointer(void* root) {
  // The cast is valid because BuildTaskTree registers this callback with a GameTask pointer;
  // registering another type would break it.
  auto* self = static_cast<GameTask*>(root);
  if (self->host_) self->host_->SetPointerVisible(false, false);
}

void GameTask::PushSplash(const char* bundleName) {
  // The splash is given mainBuffer_, so the tree must exist. ActivateMenus follows because Update
  // passes over a menu stack that is not active.
  if (Task* splash = factory_->CreateSplash(mainBuffer_, bundleName, 5.0f)) {
    if (menuStack_->Push(splash) > 0) splash->Release();
  }
  ActivateMenus();
}

bool GameTask::BuildGameplayTasks() {
  // The render task stays outside the game stack and is held by its own pointer, so
  // DestroyTaskTree stops and releases it separately.
  renderTask_ = factory_->CreateRenderTask();
  if (renderTask_) renderTask_->Start();
  gameplayList_ = new TaskList("Gameplay UI");
  overlay_ = factory_->CreateOverlay();
  // The game cannot be played without the interface's data: no cursor, verbs
  // or dialogue list. That fails the start as missing menu data does.
  std::string missing, why;  // the data file at fault and why
  // Adding the overlay to the started or queued list yields a result, and a nonzero one fails the
  // start only if the overlay also names a missing bundle.
  if (overlay_ && gameplayList_->Add(overlay_) != 0 && overlay_->GetMissingBundle()[0] != 0) {
    missing = FindBundleFile(overlay_->GetMissingBundle()).CStr();
    why = std::string("the game interface's bundle ") + overlay_->GetMissingBundle() + " is missing or damaged";
  }
  dialog_ = factory_->CreateDialog(overlay_);  // after the overlay started: it needs the overlay's context
  // Add comes before the test of missing, so the dialogue is added even after an overlay fault.
  // The overlay's fault, found first, remains the one reported.
  if (dialog_ && gameplayList_->Add(dialog_) != 0 && missing.empty()) {
    missing = dialog_->GetMissingData();
    why = "the dialogue list's data is missing or damaged";
  }
  commentary_ = factory_->CreateCommentary();
  if (commentary_) gameplayList_->Add(commentary_);
  // From here the list belongs to the game stack, and the overlay, dialogue and commentary
  // pointers are borrowed from it.
  if (!gameStack_->QueuePush(gameplayList_)) {
    // The full queue released the list and its children with it.
    gameplayList_ = nullptr;
    overlay_ = nullptr;
    dialog_ = nullptr;
    commentary_ = nullptr;
  }
  if (renderTask_) renderTask_->Activate();
  gameStack_->Activate();
  // The fault is reported after the tasks are queued and activated, so a failed start leaves the
  // same tree for DestroyTaskTree to take down as a good one.
  if (!missing.empty()) {
    host_->FailStartup("MENU_DATA_FAIL", missing.c_str(), why.c_str(), FileFault::kInData);
    return false;
  }
  return true;
}

void GameTask::PrepareStartTasks() {
  // This title goes straight to the menu stack and is not stored in startGame_, so UpdateTitleFade
  // does not run for it.
  auto* title = new UI::StartGameTask(this, mainBuffer_);
  // A title whose bundle failed or is absent is as ready as it gets.
  while (MayWait() && !title->IsTitleReady()) qon::Job::Yield();
  menuStack_->QueuePush(title);
  PrepareMainMenu();
  PrepareZindleMenu();
  // A bundle that failed will never be ready: when both did, the start
  // cannot go on and the wait ends with the fatal box naming the main menu's.
  while (MayWait()) {
    // One ready menu is enough to go on, so a failed main menu alone does not stop the start, nor
    // does a failed Zindle menu.
    if ((cachedMainMenu_ && cachedMainMenu_->IsBundleReady()) ||
        (cachedZindleMenu_ && cachedZindleMenu_->IsBundleReady())) {
      break;
    }
    // A menu the factory could not create counts as failed; otherwise the loop would wait for a
    // bundle that nobody is loading.
    const bool mainFailed = !cachedMainMenu_ || cachedMainMenu_->HasBundleFailed();
    const bool zindleFailed = !cachedZindleMenu_ || cachedZindleMenu_->HasBundleFailed();
    if (mainFailed && zindleFailed) {
      // The Zindle menu is named only when no main menu object exists. With neither, the bundle
      // name stays empty and no file is looked up.
      MenuTask* named = cachedMainMenu_ ? cachedMainMenu_ : cachedZindleMenu_;
      const std::string bundle = named ? named->GetBundleName() : "";
      host_->FailStartup("MENU_DATA_FAIL", bundle.empty() ? "" : FindBundleFile(bundle.c_str()).CStr(),
                         ("the menu's bundle " + bundle + " is missing or damaged").c_str(), FileFault::kInData);
      break;
    }
    qon::Job::Yield();
  }
}

void GameTask::ActivateMenus() {
  // The IsActive tests let this be called again at any time. The game stack is absent because
  // BuildGameplayTasks activates it.
  if (menuRenderTasks_ && !menuRenderTasks_->IsActive()) menuRenderTasks_->Activate();
  if (menuStack_ && !menuStack_->IsActive()) menuStack_->Activate();
  if (nativeMenuStack_ && !nativeMenuStack_->IsActive()) nativeMenuStack_->Activate();
}

void GameTask::PrepareMainMenu() {
  // Releases the menu still cached. A caller that has just pushed it must null the field first, or
  // the stack's task would be released here.
  if (cachedMainMenu_) cachedMainMenu_->Release();
  cachedMainMenu_ = factory_->CreateMainMenu(mainBuffer_, 1);
}

void GameTask::PrepareZindleMenu() {
  if (cachedZindleMenu_) cachedZindleMenu_->Release();
  cachedZindleMenu_ = factory_->CreateZindleMenu(mainBuffer_);
}

void GameTask::ReleaseCachedMenus() {
  if (cachedMainMenu_) cachedMainMenu_->Release();
  if (cachedZindleMenu_) cachedZindleMenu_->Release();
  cachedMainMenu_ = nullptr;
  cachedZindleMenu_ = nullptr;
}

void GameTask::DestroyTaskTree() {
  // A tree never built has no boxes waiting (and may run before the heaps exist).
  if (menuStack_ != nullptr) {
    qon::ScopedLock hold(GetMessageBoxLock());
    // A waiting box has not reached the stack, so its reference is still held here and must be
    // dropped. The pending closes are bare pointers without a reference and are just forgotten.
    for (uint32_t i = 0; i < pendingBoxes_.Count(); ++i) pendingBoxes_[i]->Release();
    pendingBoxes_.Clear();
    pendingCloses_.Clear();
    pendingCloseOpen_ = false;
  }
  if (gameStack_ && gameStack_->IsActive()) gameStack_->Deactivate();
  if (menuRenderTasks_ && menuRenderTasks_->IsActive()) menuRenderTasks_->Deactivate();
  if (renderTask_) renderTask_->Deactivate();
  // These pointers are borrowed: the game stack holds the gameplay list and the list holds the
  // other three. Releasing them here as well would release them twice.
  overlay_ = nullptr;
  dialog_ = nullptr;
  commentary_ = nullptr;
  gameplayList_ = nullptr;
  if (startGame_ != nullptr) startGame_->Release();  // never started: the stack had not taken it
  startGame_ = nullptr;
  StopAndRelease(gameStack_);
  StopAndRelease(menuRenderTasks_);
  StopAndRelease(renderTask_);
  for (TaskStack** stack : {&menuStack_, &nativeMenuStack_}) {
    if (*stack) {
      (*stack)->Clear();
      (*stack)->Stop();
      (*stack)->Release();
      *stack = nullptr;
    }
  }
  // The buffer came from the menu render task, whose list was released above, so both this pointer
  // and the renderer's copy must be cleared.
  mainBuffer_ = nullptr;
  if (rendering_) rendering_->SetMainSpriteBuffer(nullptr);
  // The autosave icon's sheet goes with the tree: a handle still held when the
  // resource manager goes keeps the manager's whole table of entries for good.
  autosaveSheet_.Reset();
  // Setup gave the indicator the sheet as well, so it is set up again with an empty handle.
  indicator_.Setup(qon::ResourceHandle(), 0, kAutosaveIconPosition, kAutosaveIconPosition);
}

// --- Frame ---

void GameTask::Update(uint32_t ms) {
  ++updates_;
  // A request while the icon still pulses does not start it over.
  if (TakeSaveIndicatorRequest() && !indicator_.IsAnimating()) indicator_.Restart();
  CheckControlsTutorial();
  // While the fade runs no stack is updated, and waiting message boxes stay waiting. On the frame
  // of the hand-over this returns false, so the stacks are updated in that same frame.
  if (!UpdateTitleFade(ms)) {
    if (gameStack_->IsActive()) gameStack_->Update(ms);
    if (nativeMenuStack_->IsActive()) nativeMenuStack_->Update(ms);
    // While the classic game runs, a native menu takes the input alone.
    bool show = true;
    // Tested after the native stack's update, so the ordinary menus resume in the frame its last
    // menu goes. While they are held back, pending boxes, the save icon and the TV timer wait too.
    if (host_->IsClassicGameRunning() && !host_->IsClassicFiberWaiting() && !host_->IsZindleGameActive()) {
      show = nativeMenuStack_->IsEmpty();
    }
    if (menuStack_->IsActive() && show) {
      // Boxes from other threads are queued just before the stack's update, and the save icon adds
      // its sprite after the menus have added theirs.
      TakePendingBoxes();
      menuStack_->Update(ms);
      DrawAutosaveIndicator(ms);
      UpdateTvChannelTimer(ms);
    }
  }
  UpdateAutosaveTimer(ms);
}

// Only saveable play counts: time in menus, cutscenes and room entries does not.
void GameTask::UpdateAutosaveTimer(uint32_t ms) {
  // The time counted so far is kept while saving is not allowed: 100 seconds of play, a cutscene
  // and 50 more seconds make 150.
  if (host_ == nullptr || !host_->IsSaveAllowed()) return;
  autosaveTimer_.Advance(ms * 0.001);
  if (autosaveTimer_.GetElapsedSeconds() <= kAutosaveSeconds) return;
  autosaveTimer_.Restart();
  RequestSaveIndicator();
  // The save itself waits until the classic engine next takes commands.
  host_->PostAutosaveCommand();
}

DisplayRect GameTask::GetDisplayRect() const {
  if (rendering_ != nullptr) return rendering_->GetDisplayRect();
  // Without a renderer the rectangle has the viewport's full size, with no display scale applied.
  DisplayRect display;
  display.width = static_cast<float>(Renderer::GetViewportWidth());
  display.height = static_cast<float>(Renderer::GetViewportHeight());
  return display;
}

void GameTask::DrawAutosaveIndicator(uint32_t ms) {
  // The indicator is advanced before the early returns, so its pulse keeps time even in frames
  // where the icon cannot be drawn.
  const AutosaveIconPose pose = indicator_.Update(ms, host_->IsSaveActionPending(), GetDisplayRect());
  if (!pose.visible || mainBuffer_ == nullptr) return;
  PresentationSprites* sprites = host_->GetSprites();
  if (sprites == nullptr) return;
  // The sheet may still have been loading when the tree was built.
  if (!autosaveSheet_.IsReady()) autosaveSheet_ = sprites->FindBundle(kAutosaveSheet);
  const TwoDee::Image* icon = TwoDee::GetReadyImage(sprites->FindImage(autosaveSheet_, kAutosaveIcon));
  // While the image is not ready the frame goes without the icon, and the next visible frame looks
  // it up again.
  if (icon == nullptr) return;
  icon->Draw(mainBuffer_, qon::Vector2(pose.x, pose.y), qon::Vector2(pose.scale, pose.scale), 0.0f,
             qon::Colour(1.0f, 1.0f, 1.0f, pose.alpha));
}

bool GameTask::UpdateTitleFade(uint32_t ms) {
  // Returns true while the fade holds the frame, which makes Update skip the stacks. A null
  // startGame_ means no fade is under way.
  if (startGame_ == nullptr) return false;
  titleFade_ += static_cast<float>(ms) * 0.001f;
  // Both conditions must hold: a title that takes 3 seconds to load keeps the fade going for those
  // 3 seconds, and one that loads at once still waits out the first.
  if (startGame_->IsTitleReady() && titleFade_ > 1.0f) {
    // The menu stack takes the task over; popping to it stops the game beneath.
    menuStack_->QueuePopTo(startGame_);
    // Must be cleared: the stack has the task now, and a pointer left here would start the fade
    // again next frame and be released a second time by DestroyTaskTree.
    startGame_ = nullptr;
    SetFadedVolumes(0.0f);
    return false;
  }
  const float a = Smoothstep(titleFade_);
  if (mainBuffer_ != nullptr) {
    const float w = static_cast<float>(Renderer::GetViewportWidth());
    const float h = static_cast<float>(Renderer::GetViewportHeight());
    // A black quad of opacity a that begins one unit outside the top-left corner. It is added anew
    // each frame of the fade.
    mainBuffer_->AddSprite(-1.0f, -1.0f, w + 1.0f, h + 1.0f, 0.0f, 0, 0, 1, 1, 0, 0, 0, a, qon::ResourceHandle());
  }
  SetFadedVolumes(a);
  return true;
}

void GameTask::SetFadedVolumes(float a) {
  // Scales the player's volumes by 1 - a without changing the options, so a call with 0 brings
  // them back. With music at 0.8 and a at 0.25 the music plays at 0.6.
  ShellAudio* audio = host_->GetAudio();
  const GameOptions& options = host_->GetOptions();
  const float keep = 1.0f - a;
  const float music = options.GetMusicVolume() * keep;
  // The stored volume is what was last passed on, so the music volume is sent again only when it
  // differs; effects work alike, while voices are set on each call.
  if (music != audio->GetStoredMusicVolume()) {
    audio->StoreMusicVolume(music);
    audio->SetMusicVolume(music);
  }
  const float effects = options.GetEffectsVolume() * keep;
  if (effects != audio->GetStoredSfxVolume()) {
    audio->StoreSfxVolume(effects);
    audio->SetSfxVolume(effects);
  }
  audio->SetVoiceVolume(options.GetVoiceVolume() * keep);
}

void GameTask::CheckControlsTutorial() {
  const ClassicSnapshotFacts facts = host_->GetSnapshotFacts();
  // Leaving the room, or having no snapshot, arms the tutorial again, so it can show once per
  // stay.
  if (!facts.exists || facts.room != kTutorialRoom) {
    tutorialShown_ = false;
    return;
  }
  if (tutorialShown_ || facts.entryScript != kTutorialScript || facts.waiting) return;
  // Set before the menu is created: if the factory returns none, it is not asked again each frame
  // while the player stays in the room.
  tutorialShown_ = true;
  if (Task* controls = factory_->CreateControlsMenu(mainBuffer_, host_->GetControlsModeBit())) {
    menuStack_->QueuePush(controls);
  }
}

void GameTask::UpdateTvChannelTimer(uint32_t ms) {
  // Channels change only after the medley has been given up and while the TV loop plays; until
  // then the timer stands still.
  if (medley_ || !tvLoop_) return;
  tvTimer_.Advance(ms * 0.001);
  if (tvTimer_.GetElapsedSeconds() > nextSwitchDelay_ && tvAmbience_) {
    tvTimer_.Restart();
    nextSwitchDelay_ = RandomFloat(12.0f, 16.0f);
    SwitchMenuTvChannel(1);
  }
}

// --- Questions ---

int32_t GameTask::CloseOverlayMenus() {
  if (overlay_) overlay_->CloseWheelAndInventory(false);
  return 0;
}

bool GameTask::IsDialogShowing() const { return dialog_ && dialog_->IsShowing(); }

bool GameTask::IsMainMenuOpen() const {
  // The factory names the active main menu, but it counts as open only when it is on the stack, so
  // one merely cached does not pause the game.
  Task* active = factory_ ? factory_->GetActiveMainMenu() : nullptr;
  return menuStack_ && active && menuStack_->Contains(active);
}

bool GameTask::IsPausingMenuOpen() const {
  if (!menuStack_) return false;
  if (IsMainMenuOpen() || menuStack_->HasTaskNamed("Zindle Menu")) return true;
  // A soft pause menu counts as pausing only when it reports a long pause; a failed cast or an
  // absent menu gives null and so false.
  auto* softPause = dynamic_cast<SoftPauseMenuTask*>(menuStack_->FindByName("Soft Pause Menu"));
  return softPause && softPause->IsLongPause();
}

bool GameTask::IsCreditsMenuOpen() const { return menuStack_ && menuStack_->HasTaskNamed("Credits Menu"); }
bool GameTask::IsControlsMenuOpen() const { return menuStack_ && menuStack_->HasTaskNamed("Controls Menu"); }
bool GameTask::IsMessageBoxOpen() const { return menuStack_ && menuStack_->HasTaskNamed("Message Box"); }

// --- Back, Zindle menu, title ---

void GameTask::OnBack() {
  // With a pausing menu already open, a room being entered or the game not running, back does
  // nothing.
  if (IsPausingMenuOpen() || host_->IsClassicEnteringRoom() || host_->GetGameState() != kRunningState) return;
  if (host_->IsZindleGameActive()) {
    if (!host_->IsZindleGameOver()) OpenZindleMenu(0);
    return;
  }
  if (overlay_ && overlay_->IsWheelOpen()) return;
  if (!cachedMainMenu_) return;
  menuStack_->QueuePush(cachedMainMenu_);
  // The stack has this menu now. The field is cleared before PrepareMainMenu, which would
  // otherwise release the menu just pushed, and a fresh one is then cached for the next time.
  cachedMainMenu_ = nullptr;
  RestartMenuTvLoops();
  PrepareMainMenu();
}

void GameTask::OpenZindleMenu(int32_t mode) {
  if (IsPausingMenuOpen() || host_->GetGameState() != kRunningState) return;
  // A bundle that failed is pushed all the same: its menu tells the player.
  if (!cachedZindleMenu_ || (!cachedZindleMenu_->IsBundleReady() && !cachedZindleMenu_->HasBundleFailed())) return;
  if (overlay_) overlay_->CloseWheelAndInventory(false);
  // The mode is set before the menu is queued, so it is in place by the time the stack opens the
  // menu.
  if (auto* zindleMenu = dynamic_cast<ZindleMenuTask*>(cachedZindleMenu_)) zindleMenu->SetStopGameOnOpen(mode);
  menuStack_->QueuePush(cachedZindleMenu_);
  cachedZindleMenu_ = nullptr;
  PrepareZindleMenu();
}

void GameTask::StartTitle(bool fade, const MessageBoxRequest* boxAfter) {
  // Comes before the check for a running fade, so a second call without fade cuts the current one
  // short: the next Update pushes the value past 1 and hands over once the title is ready.
  if (!fade) titleFade_ = 1.0f;
  if (startGame_ != nullptr || host_ == nullptr) return;
  host_->SetGameplayActive(false);
  Task* top = menuStack_ != nullptr ? menuStack_->GetTop() : nullptr;
  if (top == nullptr) return;
  const uint32_t name = top->GetName().GetHash();
  if (name != qon::HashName("Demo Menu") && name != qon::HashName("VraskGameTask")) return;
  // The title is held here, on no stack, until UpdateTitleFade queues it. Until then
  // DestroyTaskTree has to release it itself.
  startGame_ = new UI::StartGameTask(this, mainBuffer_);
  if (boxAfter != nullptr) startGame_->ShowBoxOnHandOver(*boxAfter);
  // Starting at 1.0 skips the fade: a 16 ms frame makes it 1.016, which passes the test for the
  // hand-over.
  titleFade_ = fade ? 0.0f : 1.0f;
  host_->ClearEffectHandlers();
  if (host_->GetUserState() == 0) host_->EnableSaves();
}

void GameTask::RequestTitleCrossFade() {
  if (menuStack_ == nullptr) return;
  // Searches the menu stack, so a title still held in startGame_ during its fade is not reached.
  if (auto* title = dynamic_cast<UI::StartGameTask*>(menuStack_->FindByName(UI::StartGameTask::kName))) {
    title->RequestCrossFade();
  }
}

void GameTask::RequestSaveIndicator() {
  // Sets just a flag, so several requests between two frames become one.
  qon::ScopedLock hold(saveIndicatorLock_);
  saveIndicatorRequested_ = true;
}

bool GameTask::TakeSaveIndicatorRequest() {
  // Reading and clearing under one lock makes a request count once. Update takes it before asking
  // whether the icon is animating, so a request during a pulse is used up, not kept for later.
  qon::ScopedLock hold(saveIndicatorLock_);
  const bool requested = saveIndicatorRequested_;
  saveIndicatorRequested_ = false;
  return requested;
}

Task* GameTask::ShowMessageBox(const MessageBoxRequest& request) {
  // The returned pointer serves to name the box for CloseMessageBox. The box may be gone by then,
  // so callers must not rely on it being alive.
  qon::ScopedLock hold(GetMessageBoxLock());
  if (!menuStack_ || !factory_ || !request.IsValid()) return nullptr;
  Task* box = factory_->CreateMessageBox(request, mainBuffer_);
  if (!box) return nullptr;
  if (!IsMainThread()) {
    // The stack's queue is the main thread's alone: the box waits here.
    pendingBoxes_.PushBack(box);
    return box;
  }
  // A full queue releases what it is offered, so null is returned instead of a pointer to a
  // released box.
  return menuStack_->QueuePush(box) ? box : nullptr;
}

void GameTask::TakePendingBoxes() {
  // Boxes are queued before the closes are handled, so a box both opened and closed by another
  // thread between two frames is found and closed.
  qon::ScopedLock hold(GetMessageBoxLock());
  for (uint32_t i = 0; i < pendingBoxes_.Count(); ++i) menuStack_->QueuePush(pendingBoxes_[i]);
  pendingBoxes_.Clear();
  for (uint32_t i = 0; i < pendingCloses_.Count(); ++i) {
    if (auto* live = dynamic_cast<MessageBoxTask*>(FindLiveBox(pendingCloses_[i]))) live->RequestClose();
  }
  pendingCloses_.Clear();
  if (pendingCloseOpen_) CloseOpenBoxNow();
  pendingCloseOpen_ = false;
}

Task* GameTask::FindLiveBox(const Task* box) const {
  // Compares addresses without touching the task, as the pointer may be stale. Takes no lock
  // itself: both callers already hold the message box lock and run on the main thread.
  if (box == nullptr || menuStack_ == nullptr) return nullptr;
  bool live = menuStack_->Contains(box) || menuStack_->IsQueued(box);
  for (uint32_t i = 0; !live && i < pendingBoxes_.Count(); ++i) live = pendingBoxes_[i] == box;
  // Only now is the pointer known to name a task that is alive.
  if (!live) return nullptr;
  Task* task = const_cast<Task*>(box);
  // The address may since have been reused by another task, so the name is checked before it is
  // treated as a message box.
  return task->GetName().GetHash() == qon::HashName("Message Box") ? task : nullptr;
}

void GameTask::CloseMessageBox(const Task* box) {
  qon::ScopedLock hold(GetMessageBoxLock());
  if (box == nullptr) return;
  if (!IsMainThread()) {
    pendingCloses_.PushBack(box);  // the stack is the main thread's to read
    return;
  }
  if (auto* live = dynamic_cast<MessageBoxTask*>(FindLiveBox(box))) live->RequestClose();
}

void GameTask::CloseOpenMessageBox() {
  qon::ScopedLock hold(GetMessageBoxLock());
  if (!IsMainThread()) {
    // A flag is enough, since the request names no box: the one open when TakePendingBoxes runs is
    // closed.
    pendingCloseOpen_ = true;
    return;
  }
  CloseOpenBoxNow();
}

void GameTask::CloseOpenBoxNow() {
  // Callers hold the message box lock. The box is asked to close and not removed here, so it
  // leaves the stack by its own doing.
  if (menuStack_ == nullptr) return;
  Task* box = menuStack_->FindByName("Message Box");
  if (box != nullptr && box->GetName().GetHash() == qon::HashName("Message Box")) {
    if (auto* live = dynamic_cast<MessageBoxTask*>(box)) live->RequestClose();
  }
}

// --- Menu sounds ---

void GameTask::StartMenuMusic() {
  ShellAudio* audio = host_->GetAudio();
  const struct {
    ShellMusicStream** stream;
    const char* name;
    float volume;
  } streams[] = {{&medley_, "HQ_MEDLEY_LOOP", 1.0f},
                 {&tvLoop_, "HQ_MEDLEY_LOOP_TV", 0.0f},
                 {&tvAmbience_, "HQ_MENU_TV_AMBIENCE", 0.0f}};
  for (const auto& s : streams) {
    // A looping stream never ends by itself: one that is replaced is faded out.
    if (*s.stream) audio->FadeOutMusicStream(*s.stream);
    *s.stream = audio->PlayMusicStream(s.name, true, true);
    if (*s.stream) {
      // The volume is set before the stream is unpaused, so the two TV loops start silent behind
      // the medley. A stream that could not be made stays null and is skipped.
      audio->SetMusicStreamVolume(*s.stream, s.volume);
      audio->SetMusicStreamPaused(*s.stream, false);
    }
  }
  tvChannelFlag_ = false;
}

void GameTask::RestartMenuTvLoops() {
  // Differs from StartMenuMusic in that the medley is left as it is and the TV loop starts at full
  // volume.
  ShellAudio* audio = host_->GetAudio();
  const struct {
    ShellMusicStream** stream;
    const char* name;
    float volume;
  } streams[] = {{&tvLoop_, "HQ_MEDLEY_LOOP_TV", 1.0f}, {&tvAmbience_, "HQ_MENU_TV_AMBIENCE", 0.0f}};
  for (const auto& s : streams) {
    if (*s.stream) audio->FadeOutMusicStream(*s.stream);
    *s.stream = audio->PlayMusicStream(s.name, true, true);
    if (*s.stream) {
      audio->SetMusicStreamVolume(*s.stream, s.volume);
      audio->SetMusicStreamPaused(*s.stream, false);
    }
  }
  tvChannelFlag_ = false;
}

void GameTask::StopMenuMusic(bool switchSound) {
  ShellAudio* audio = host_->GetAudio();
  if (switchSound) audio->PlaySfx(kChannelSwitchSound);
  // Clearing the pointers gives the fading streams up, and with tvLoop_ null the channel timer
  // stops as well.
  for (ShellMusicStream** stream : {&medley_, &tvLoop_, &tvAmbience_}) {
    if (*stream) audio->FadeOutMusicStream(*stream);
    *stream = nullptr;
  }
}

void GameTask::SwitchMenuTvChannel(int32_t n) {
  ShellAudio* audio = host_->GetAudio();
  if (n == 0) {
    // The last argument is true here, where the stream is given up, and false in
    // SetMenuTvSoundParameter, which keeps its streams. Clearing medley_ lets the channel timer
    // begin to count.
    audio->FadeMusicStream(medley_, 0.0f, 1.0f, true);
    medley_ = nullptr;
    audio->SetMusicStreamVolume(tvLoop_, 1.0f);
  } else if (n == 1) {
    audio->PlaySfxVolume(kChannelSwitchSound, tvVolume_);
    // Both streams keep playing and only their volumes swap. With the flag false the ambience goes
    // to 1 and the loop to 0; the next switch reverses that and the flag is false again.
    audio->SetMusicStreamVolume(tvAmbience_, tvChannelFlag_ ? 0.0f : 1.0f);
    audio->SetMusicStreamVolume(tvLoop_, tvChannelFlag_ ? 1.0f : 0.0f);
    tvChannelFlag_ = !tvChannelFlag_;
  }
}

void GameTask::SetMenuTvSoundParameter(float volume, float seconds) {
  ShellAudio* audio = host_->GetAudio();
  if (tvAmbience_) audio->FadeMusicStream(tvAmbience_, volume, seconds, false);
  if (tvLoop_) audio->FadeMusicStream(tvLoop_, volume, seconds, false);
  // Taken over at once while the streams fade over the given seconds; the next channel switch
  // plays its sound at this volume.
  tvVolume_ = volume;
}
