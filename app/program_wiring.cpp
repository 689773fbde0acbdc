#include "app/program_wiring.h"

#include <cstdio>

#include "app/game_overlay_host.h"
#include "audio/audio_data_resources.h"
#include "audio/orvel_client.h"
#include "audio/orvel_shell_audio.h"
#include "game/input/game_input_controller.h"
#include "game/saves/platform_services_block.h"
#include "game/saves/save_manager.h"
#include "game/screen/remastered_scene.h"
#include "game/shell/game_input_host.h"
#include "game/shell/game_trackers.h"
#include "game/shell/program_switches.h"
#include "game/shell/save_manager_game_host.h"
#include "game/shell/scene_effect_handlers.h"
#include "game/shell/scene_font_directory.h"
#include "game/text/localization_service.h"
#include "game/view/scene_presentation_sprites.h"
#include "runtime/io/file_system.h"
#include "scene/index.h"
#include "scene/presentation_index.h"
#include "scene/presentation_resources.h"
#include "scene/remaster_resource_types.h"
#include "scene/room_asset_cache.h"
#include "ui/menus/menu_task_factory.h"
#include "zindle/host/zindle_interpreter_service.h"

namespace {

// The overlay's host over the running Game: it holds only its display hooks.
GameOverlayHost& OverlayHostOfTheProgram() {
  static GameOverlayHost host;
  return host;
}

std::unique_ptr<TaskFactory> MakeTasks(Game* game) {
  auto* input = dynamic_cast<GameInputController*>(game->Subsystems().input.get());
  auto factory = std::make_unique<UI::MenuTaskFactory>(game, &game->GetTaskRootRef(), input);
  factory->SetOverlayHost(&OverlayHostOfTheProgram());
  // The classic game task keeps the play time in the save manager's running
  // game and copies the Game's look into it.
  factory->SetClassicGame(game, &game->Subsystems().saves->GetRunningGame());
  return factory;
}

// The shell's audio seam of the program. The client starts with the pitch
// units the command line allows; the seam goes with the Game's subsystems,
// before the memory managers shut down, and takes the client with it.
class ProgramAudio : public OrvelShellAudio {
 public:
  ~ProgramAudio() override { DestroyAudioClient(); }
  void Destroy() override { DestroyAudioClient(); }
  bool Start() override {
    SetAudioDspEnabled(GetProgramSwitches().fmodDspEnabled != 0);
    return OrvelShellAudio::Start();
  }
};

// The condition programs' progress bits are the running game's inventory bits.
bool ProgressBitOfRunningGame(uint32_t bit) {
  Game* game = Game::Get();
  return game != nullptr && game->Subsystems().trackers && game->Subsystems().trackers->IsProgressBitSet(bit);
}

int CurrentRoom() {
  Game* game = Game::Get();
  return game != nullptr ? game->GetCurrentRoom() : 0;
}

// The presentation's resource types (with the audio data types), the root
// index of the one resource root, then the remastered data types.
void RegisterProgramResourceTypes(qon::ResourceManager* manager) {
  RegisterPresentationResourceTypes(manager, &RegisterAudioDataResourceTypes);
  CreateRootIndexList(manager, {qon::String(kRootIndexName)});
  // Without the archive the index is not there either: the archive's failure says it all.
  if (!GetRootIndexList()->IsLoaded() && qon::FileSystem::Instance().IsMounted(qon::FileSystem::RootMountPoint())) {
    std::fprintf(stderr, "%s could not be loaded: the menus find no sprite bundles\n", kRootIndexName);
  }
  RegisterRemasterResourceTypes(manager);
}

}  // namespace

ProgramWiring::ProgramWiring() {
  SetAudioRoomSource(&CurrentRoom);
  conditionSources_.SetProgressHook(&ProgressBitOfRunningGame);
  SetConditionSources(&conditionSources_);
}

ProgramWiring::~ProgramWiring() {
  SetConditionSources(nullptr);
  SetAudioRoomSource(nullptr);
}

ProgramSetup ProgramWiring::MakeSetup() {
  ProgramSetup setup;
  setup.subsystems.input = MakeGameInput();
  setup.subsystems.trackers = MakeGameTrackers();
  setup.subsystems.localization = std::make_unique<LocalizationShellService>();
  // Settings and saves live in the per-user folder, written through the
  // storage service of the platform services block.
  auto platform = std::make_unique<PlatformServicesBlock>();
  setup.subsystems.saves = MakeGameSaveManager(platform.get());
  // The earlier game runs on the Zindle interpreter; the save manager asks it
  // for its saves through the service's hooks.
  auto zindle = std::make_unique<ZindleInterpreterService>();
  zindle->RegisterSaveHooks(static_cast<SaveManager*>(setup.subsystems.saves.get()));
  setup.subsystems.zindle = std::move(zindle);
  setup.subsystems.platform = std::move(platform);
  setup.subsystems.makeTasks = &MakeTasks;
  setup.subsystems.audio = std::make_unique<ProgramAudio>();
  // Rooms with remastered data are drawn by the room renderer, which calls
  // their effect handlers; a room without keeps the classic-picture scene.
  auto effects = std::make_unique<SceneEffectHandlerManager>();
  setup.subsystems.scenes = std::make_unique<RemasteredSceneFactory>(&effects->GetManager());
  setup.subsystems.effects = std::move(effects);
  setup.subsystems.classicAudio = &classicAudio_;
  setup.subsystems.fonts = std::make_unique<SceneFontDirectoryService>();
  setup.subsystems.sprites = std::make_unique<ScenePresentationSprites>();
  setup.subsystems.registerResourceTypes = &RegisterProgramResourceTypes;
  setup.subsystems.releaseResources = &DestroyRootIndexList;
  setup.subsystems.needsArchive = true;
  // The current and coming rooms' assets stream in as the root index asks:
  // at most 2 rooms and 15 costumes held.
  setup.subsystems.rooms =
      std::make_unique<StreamingRoomAssetCache>(std::vector<qon::String>{qon::String(kRootIndexName)}, 2, 15);
  return setup;
}
