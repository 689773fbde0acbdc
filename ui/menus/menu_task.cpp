#include "ui/menus/menu_task.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/tasks/task_stack.h"
#include "game/text/builtin_texts.h"
#include "game/text/localization.h"
#include "platform/file.h"
#include "platform/thread.h"
#include "render/render_device.h"
#include "runtime/critical_section.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "scene/bundle.h"
#include "scene/font_directory.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "scene/index.h"
#include "scene/presentation_index.h"
#include "twodee/sprite_buffer.h"
#include "twodee/ui/button.h"
#include "twodee/ui/context.h"
#include "twodee/ui/control.h"
#include "twodee/ui/fade.h"
#include "twodee/ui/navigation.h"
#include "twodee/ui/root_control.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"
#include "ui/menus/message_box_task.h"

namespace UI {
namespace {

constexpr uint32_t kNavigationRoom = 25;
constexpr int32_t kBlockAllDirections = TwoDee::UI::kBlockLeft | TwoDee::UI::kBlockUp | TwoDee::UI::kBlockDown |
                                        TwoDee::UI::kBlockRight;  // 30
constexpr uint32_t kBackAction = 5;
constexpr uint32_t kStartAction = 8;
constexpr float kCaptionWidthSlack = 0.01f;  // keeps a caption that exactly fits from wrapping
constexpr const char* kUnopenedKey = "MENU_SCREEN_UNREADABLE";  // a menu whose file cannot be opened now

// The words of the box of a menu whose file cannot be opened now, naming the
// file at "{0}" (a table without it shows its words as they are). They live
// as long as the box: the last such box's words are the ones kept.
const char* UnopenedScreenWords(const char* file) {
  static std::string words;
  words = TextOrBuiltIn(kUnopenedKey, UI::MenuTask::Translate(kUnopenedKey));
  const size_t at = words.find("{0}");
  if (at == std::string::npos) return kUnopenedKey;
  words.replace(at, 3, file);
  return words.c_str();
}

int32_t CurrentLanguage() {
  const Localization* localization = GetLocalization();
  return localization != nullptr ? localization->GetTextLanguage() : 0;
}

DisplayRect CurrentDisplay() { return GetMenuEnvironment().GetDisplayRect(); }

bool IsActionPressed(uint32_t action) { return ((GetMenuEnvironment().GetPressedButtons() >> action) & 1u) != 0; }

void MakeCaptionRecord(TwoDee::UI::Button* button, MenuTask::LayoutRecord* record) {
  record->caption = 1;
  record->width += kCaptionWidthSlack;
  button->SetLayoutText(true);
  button->SetTextShadow(false);
}

}  // namespace

// --- Layout records ---

MenuTask::LayoutRecord MenuTask::LayoutRecord::Of(TwoDee::UI::Control* control) {
  const TwoDee::Rect& r = control->GetRect();
  return At(control, r.x, r.y, r.width, r.height);
}

MenuTask::LayoutRecord MenuTask::LayoutRecord::At(TwoDee::UI::Control* control, float x, float y, float width,
                                                  float height) {
  LayoutRecord record;
  record.control = control;
  record.x = x;
  record.y = y;
  record.width = width;
  record.height = height;
  return record;
}

MenuTask::LayoutRecord MenuTask::LayoutRecord::CaptionOf(TwoDee::UI::Button* button) {
  LayoutRecord record = Of(button);
  MakeCaptionRecord(button, &record);
  return record;
}

MenuTask::LayoutRecord MenuTask::LayoutRecord::CaptionAt(TwoDee::UI::Button* button, float x, float y, float width,
                                                         float height) {
  LayoutRecord record = At(button, x, y, width, height);
  MakeCaptionRecord(button, &record);
  return record;
}

// --- Life ---

MenuTask::MenuTask(const char* name, const char* bundleName, TwoDee::UI::Context* parentContext,
                   TwoDee::SpriteBuffer* buffer, bool queueLoad)
    : ::MenuTask(name), parentContext_(parentContext), buffer_(buffer), bundleName_(bundleName) {
  language_ = CurrentLanguage();
  navigation_.Reserve(kNavigationRoom);
  UpdateScale();
  LoadBundle(queueLoad);
}

MenuTask::MenuTask(const char* name, const char* bundleName, TwoDee::SpriteBuffer* buffer, DeferredBundle)
    : ::MenuTask(name), parentContext_(nullptr), buffer_(buffer), bundleName_(bundleName) {
  navigation_.Reserve(kNavigationRoom);
}

MenuTask::~MenuTask() {
  if (nextTask_ != nullptr) nextTask_->Release();
  nextTask_ = nullptr;
}

void MenuTask::UpdateScale() {
  const DisplayRect display = CurrentDisplay();
  scale_[0] = display.width / kReferenceWidth;
  scale_[1] = display.height / kReferenceHeight;
}

int32_t MenuTask::Start() {
  context_ = parentContext_;
  if (context_ == nullptr) {
    context_ = TwoDee::UI::Context::Create(GetMenuEnvironment().GetInput());
    if (context_ != nullptr) context_->SetSpriteBuffer(buffer_);
  }
  root_ = TwoDee::UI::Control::Create();
  if (GameTaskHost* host = GetMenuEnvironment().host) {
    if (displayHook_ == nullptr) displayHook_ = host->AddDisplayChangedHandler(&MenuTask::OnDisplayChanged, this);
  }
  lastFocused_ = nullptr;
  // Without a presentation index (a world that builds menus bare) no bundle
  // could be found, and no data file is to blame.
  if (!CanShowWithoutBundle() && GetRootIndexList() != nullptr) {
    // Pushed before its bundle came (the pause menu's loads in the background
    // from the start): it is had now, as a menu built from nothing is a blank
    // screen that answers no key.
    if (!IsBundleReady() && !HasBundleFailed()) WaitForBundleLoad();
    if (HasBundleFailed() && !ReportFailedBundle()) {
      // Not opened: the stack drops it and wakes the menu under it, and the
      // player stays where they were, told why. (Its own start is undone:
      // nothing of the concrete menu was made yet.)
      MenuTask::Stop();
      return 1;
    }
  }
  return 0;
}

void MenuTask::WaitForBundleLoad() {
  LoadBundle(false);
  while (!IsBundleReady() && !HasBundleFailed()) {
    qon::ResourceManager* manager = bundle_.GetManager();
    if (manager == nullptr || !manager->IsLoading()) break;
    manager->Update();
    platform::YieldThread();
  }
}

// A menu built without its bundle is a black or white screen that answers
// nothing. A bundle that is missing or damaged is the data's fault: the player
// is told which file it is and the program ends. One that is whole but cannot
// be opened now (no file descriptor left, an I/O error) is no fault of the
// data: the menu is not opened, the game goes on, and a box says why.
bool MenuTask::ReportFailedBundle() {
  GameTaskHost* host = GetMenuEnvironment().host;
  if (host == nullptr) return true;
  // The file of the name that was tried: a language's variant that failed
  // is not the English file's fault.
  const char* tried = GetBundleName();
  const qon::String file = FindBundleFile(tried);
  // A member that is there but could not be had (no file descriptor left,
  // say) is not called missing.
  const bool there = !file.IsEmpty() && qon::FileSystem::Instance().Exists(qon::Path(file.CStr()));
  // It is damaged only when it opens now: a member that cannot even be opened
  // was not read, and the player is not told to mend a file that is whole.
  qon::FileStream probe;
  errno = 0;
  const bool opens = there && probe.Open(qon::Path(file.CStr()), qon::OpenExisting, qon::AccessRead);
  const int openError = errno;
  if (opens) probe.Close();
  if (there && !opens) {
    // For want of descriptors, now or when the bundle was read: the player
    // is told that cause, not that the file is unreadable.
    if (platform::FailedForWantOfDescriptors(file.CStr(), openError)) {
      std::fprintf(stderr, "zembrolia: %s: the menu's bundle %s: %s; the menu is not opened\n", file.CStr(), tried,
                   platform::kNoDescriptorsWords);
    } else {
      std::fprintf(stderr, "zembrolia: %s: the menu's bundle %s could not be read now; the menu is not opened\n",
                   file.CStr(), tried);
    }
    // Its text is one of the program's own (built in too): it needs no file.
    MessageBoxTask::ShowStandard(UnopenedScreenWords(file.CStr()), 0.0f, MessageBoxRequest::kOk, nullptr, nullptr,
                                 nullptr, 0);
    return false;
  }
  const std::string why = std::string("the menu's bundle ") + tried + (there ? " is damaged" : " is missing");
  host->FailStartup("MENU_DATA_FAIL", file.CStr(), why.c_str(), FileFault::kInData);
  return true;
}

void MenuTask::Stop() {
  if (displayHook_ != nullptr) {
    if (GameTaskHost* host = GetMenuEnvironment().host) host->RemoveDisplayChangedHandler(displayHook_);
    displayHook_ = nullptr;
  }
  if (nextTask_ != nullptr) nextTask_->Release();
  nextTask_ = nullptr;
  layouts_.Clear();
  // The fade goes with the tree it belongs to.
  if (fade_ != nullptr && context_ != nullptr) context_->RemoveComponent(fade_, true);
  fade_ = nullptr;
  if (root_ != nullptr) root_->DestroyTree();
  root_ = nullptr;
  if (context_ != nullptr && context_ != parentContext_) context_->Destroy();
  context_ = nullptr;
  lastFocused_ = nullptr;
  defaultFocus_ = nullptr;
  navigation_.ClearItems();
  if (GameTaskHost* host = GetMenuEnvironment().host) host->SetPointerVisible(false, false);
}

void MenuTask::OnDisplayChanged(void* menu) { static_cast<MenuTask*>(menu)->Relayout(); }

void MenuTask::AttachRoot(float opacity) {
  if (root_ == nullptr || context_ == nullptr) return;
  root_->SetParent(context_->GetRootControl());
  root_->SetOpacity(opacity);
}

TwoDee::UI::Button* MenuTask::MakeFullScreenBackground() {
  TwoDee::UI::Button* background = TwoDee::UI::Button::Create();
  background->SetFocusable(false);
  background->SetImage(FindSprite("background"));
  background->SetParent(GetRoot());
  AddLayout(LayoutRecord::At(background, 0.0f, 0.0f, kReferenceWidth, kReferenceHeight));
  return background;
}

TwoDee::UI::Button* MenuTask::MakePanel(const char* sprite) {
  TwoDee::UI::Button* panel = TwoDee::UI::Button::Create();
  panel->SetParent(GetRoot());
  panel->SetFocusable(false);
  const qon::ResourceHandle image = FindSprite(sprite);
  panel->SetImage(image);
  const qon::Vector2 size = ImageSize(image);
  AddLayout(LayoutRecord::At(panel, 230.0f, 65.0f, size.x, size.y));
  return panel;
}

// --- Frame ---

int32_t MenuTask::Update(uint32_t ms) {
  if (CurrentLanguage() != language_) ReloadBundle();
  if (context_ != nullptr) {
    context_->Update(static_cast<int32_t>(ms));
    UpdatePadNavigation();
    if (TwoDee::UI::Control* focused = context_->GetFocusedControl()) lastFocused_ = focused;
  }
  return 0;
}

void MenuTask::UpdatePadNavigation() {
  TwoDee::UI::Control* focused = context_->GetFocusedControl();
  if (focused == nullptr) return;
  const NavigationLinks* links = navigation_.FindValue(focused);
  if (links == nullptr) return;
  const uint32_t pressed = GetMenuEnvironment().GetPressedButtons();
  const struct {
    TwoDee::UI::Control* target;
    uint32_t action;
  } order[] = {{links->up, TwoDee::UI::kPadUp},
               {links->down, TwoDee::UI::kPadDown},
               {links->left, TwoDee::UI::kPadLeft},
               {links->right, TwoDee::UI::kPadRight}};
  for (const auto& link : order) {
    if (link.target != nullptr && TwoDee::UI::IsPadBitSet(pressed, link.action)) {
      link.target->SetFocus(true);
      return;
    }
  }
}

int32_t MenuTask::Render(uint32_t) {
  if (context_ == nullptr) return 0;
  // The backdrop goes where the context draws: a menu that shares its opener's
  // context has no buffer of its own.
  TwoDee::SpriteBuffer* buffer = context_->GetSpriteBuffer();
  if (DrawsBackdrop() && buffer != nullptr) {
    const float w = static_cast<float>(Renderer::GetViewportWidth());
    const float h = static_cast<float>(Renderer::GetViewportHeight());
    buffer->AddSprite(0, 0, w, h, 0.0f, 0, 0, 1, 1, 0, 0, 0, 1, qon::ResourceHandle());
  }
  context_->Draw();
  return 0;
}

// --- Bundle ---

qon::ResourceHandle MenuTask::FindLanguageBundle(const char* name, bool queue, qon::String* foundBy) {
  if (name == nullptr) return {};
  qon::ResourceHandle found;
  if (const Localization* localization = GetLocalization()) {
    qon::String variant;
    localization->LocalizeName(variant, name);
    found = Index::Find(variant.CStr(), queue);
    if (!found.IsNull() && foundBy != nullptr) *foundBy = variant;
  }
  if (found.IsNull()) {
    found = Index::Find(name, queue);
    if (foundBy != nullptr) *foundBy = name;
  }
  return found;
}

void MenuTask::LoadBundle(bool queue) {
  if (bundleName_ == nullptr) return;
  bundle_ = FindLanguageBundle(bundleName_, queue, &bundleFound_);
}

const char* MenuTask::GetBundleName() {
  if (bundleName_ == nullptr) return "";
  return bundleFound_.IsEmpty() ? bundleName_ : bundleFound_.CStr();
}

bool MenuTask::IsBundleReady() { return bundleName_ == nullptr || GetReadyBundle(bundle_) != nullptr; }

bool MenuTask::HasBundleFailed() {
  if (bundleName_ == nullptr) return false;
  if (bundle_.IsNull()) return true;
  qon::ResourceManager* manager = bundle_.GetManager();
  if (manager == nullptr) return true;
  // A load in flight keeps its context on the entry until it ends.
  qon::ScopedLock hold(manager->GetLock());
  return bundle_.Get() == nullptr && bundle_.GetEntry()->context == nullptr;
}

void MenuTask::ReloadBundle() {
  language_ = CurrentLanguage();
  LoadBundle(false);
}

qon::ResourceHandle MenuTask::FindSprite(const char* name) const {
  const Bundle* bundle = GetReadyBundle(bundle_);
  return bundle != nullptr ? bundle->Find(name) : qon::ResourceHandle();
}

const char* MenuTask::Translate(const char* key) {
  if (key == nullptr) return "";
  GameTaskHost* host = GetMenuEnvironment().host;
  const char* text = host != nullptr ? host->LookupText(key) : nullptr;
  return text != nullptr && text[0] != 0 ? text : key;
}

// --- Layout ---

void MenuTask::AddLayout(const LayoutRecord& record) { layouts_.PushBack(record); }

void MenuTask::AddLayouts(const qon::Array<LayoutRecord>& records) {
  for (uint32_t i = 0; i < records.Count(); ++i) layouts_.PushBack(records[i]);
}

void MenuTask::Relayout() {
  const DisplayRect display = CurrentDisplay();
  scale_[0] = display.width / kReferenceWidth;
  scale_[1] = display.height / kReferenceHeight;
  const float s = std::min(scale_[0], scale_[1]);
  for (uint32_t i = 0; i < layouts_.Count(); ++i) {
    const LayoutRecord& record = layouts_[i];
    if (record.control == nullptr) continue;
    record.control->SetPosition(record.x * s, record.y * s);
    record.control->SetSize(record.width * s, record.height * s);
    if (record.caption != 0) static_cast<TwoDee::UI::Button*>(record.control)->SetTextScale(qon::Vector2(s, s));
  }
  if (root_ == nullptr) return;
  root_->SetSize(kReferenceWidth * s, kReferenceHeight * s);
  // The reference frame is centred: bars left and right on wide displays, above and below on narrow ones.
  if (scale_[1] >= scale_[0]) {
    root_->SetPosition(display.left, display.top + (display.height - kReferenceHeight * s) / 2.0f);
  } else {
    root_->SetPosition(display.left + (display.width - kReferenceWidth * s) / 2.0f, display.top);
  }
}

// --- Navigation and input ---

void MenuTask::SetNavigation(TwoDee::UI::Control* control, const NavigationLinks& links) {
  if (control == nullptr) return;
  control->SetNavigationBlockMask(kBlockAllDirections);
  if (NavigationLinks* present = navigation_.FindValue(control)) {
    *present = links;
    return;
  }
  // Room for 25 at first, then twice as much each time it fills.
  if (navigation_.Count() == navigation_.Capacity()) {
    navigation_.Reserve(std::max(kNavigationRoom, navigation_.Capacity() * 2));
  }
  navigation_.Insert(control, links);
}

void MenuTask::SetInputEnabled(bool on) {
  inputEnabled_ = on ? 1 : 0;
  if (!on) return;
  if (lastFocused_ != nullptr) {
    lastFocused_->SetFocus(true);
  } else if (defaultFocus_ != nullptr) {
    defaultFocus_->SetFocus(true);
  }
}

bool MenuTask::IsBackPressed() { return IsActionPressed(kBackAction); }
bool MenuTask::IsStartPressed() { return IsActionPressed(kStartAction); }

// --- Fades ---

void MenuTask::StartFadeIn(TwoDee::UI::Control* control, float target, float secondsPerUnit) {
  StartFade(control, target, secondsPerUnit, true);
}

void MenuTask::StartFadeOut(TwoDee::UI::Control* control, float target, float secondsPerUnit) {
  StartFade(control, target, secondsPerUnit, false);
}

void MenuTask::StartFade(TwoDee::UI::Control* control, float target, float secondsPerUnit, bool in) {
  if (control == nullptr) control = root_;
  if (control == nullptr) return;
  const float current = control->GetOpacity();
  const float seconds = (in ? target - current : current - target) * secondsPerUnit;
  // The running fade goes without a word: its done operation never runs.
  if (fade_ != nullptr && context_ != nullptr) context_->RemoveComponent(fade_, true);
  fade_ = TwoDee::UI::Effects::Fade::Create(control, current, target, seconds, TwoDee::UI::Effects::kFadeStop,
                                            TwoDee::UI::Effects::kFadeSmoothstep);
  if (fade_ == nullptr) return;
  fadeFrom_ = current;
  fadeTo_ = target;
  if (in) {
    fade_->GetFinishedEvent().Subscribe(this, &MenuTask::OnFadeInDone);
  } else {
    fade_->GetFinishedEvent().Subscribe(this, &MenuTask::OnFadeOutDone);
  }
}

bool MenuTask::IsFadingOut() const {
  if (fade_ == nullptr) return false;
  return fadeFrom_ > fadeTo_ || (fadeFrom_ == 0.0f && fadeTo_ == 0.0f);
}

void MenuTask::OnFadeDone(const TwoDee::UI::ComponentEventArgs& args) {
  if (args.sender == fade_) fade_ = nullptr;
}

void MenuTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) { OnFadeDone(args); }
void MenuTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) { OnFadeDone(args); }

// --- Next task ---

void MenuTask::SetNextTask(::Task* task) {
  if (nextTask_ != nullptr && nextTask_ != task) nextTask_->Release();
  nextTask_ = task;
}

bool MenuTask::IsNextTaskReady() {
  auto* menu = dynamic_cast<::MenuTask*>(nextTask_);
  // A bundle that failed will never be ready: the menu is pushed all the
  // same, and its start tells the player, rather than leave the opener faded
  // out for good.
  const bool lost = GetRootIndexList() != nullptr && menu != nullptr && menu->HasBundleFailed();
  return nextTask_ != nullptr && (menu == nullptr || menu->IsBundleReady() || lost);
}

void MenuTask::PushNextTask() {
  if (nextTask_ == nullptr) return;
  ::Task* task = nextTask_;
  nextTask_ = nullptr;
  TaskStack* menus = GetMenuEnvironment().GetMenuStack();
  if (menus != nullptr) {
    menus->QueuePush(task);
  } else {
    task->Release();
  }
}

// --- Fonts ---

qon::ResourceHandle MenuTask::FindFont(const FontSpec& spec, float scale) {
  FontDirectory* directory = GetFontDirectory();
  if (directory == nullptr) return qon::ResourceHandle();
  const int32_t size = static_cast<int32_t>(static_cast<float>(spec.size) * scale);
  qon::ResourceHandle font = directory->FindBestFont(static_cast<uint8_t>(spec.face), size,
                                                     static_cast<uint8_t>(spec.style), spec.absolute != 0);
  if (!font.IsNull() && !font.IsReady()) {
    if (qon::ResourceManager* manager = font.GetManager()) manager->EnsureLoaded(font);
  }
  return font;
}

}  // namespace UI
