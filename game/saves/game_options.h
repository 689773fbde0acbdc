#pragma once
// GameOptions: the player's settings while the program runs. The save manager
// fills it through the setters, the menus change it, and the shell, the audio
// client, frame composition and the overlay read it. Volumes reach the audio
// client at once (only when they change it; the voice volume every time), the
// subtitle switch reaches the classic engine as a command. Main thread only.

#include <cstdint>

class ShellAudio;

class GameOptions {
 public:
  enum Mode : int32_t { kFollowLook = 0, kClassic = 1, kRemastered = 2 };  // music and effects modes
  enum Language : int32_t { kEnglish = 0, kFrench = 1, kItalian = 2, kGerman = 3, kSpanish = 4 };

  explicit GameOptions(ShellAudio* audio) : audio_(audio) {}
  void SetAudio(ShellAudio* audio) { audio_ = audio; }  // null: volumes are only stored

  float GetMusicVolume() const { return musicVolume_; }
  float GetEffectsVolume() const { return effectsVolume_; }
  float GetVoiceVolume() const { return voiceVolume_; }
  int32_t GetVoiceLanguage() const { return voiceLanguage_; }
  int32_t GetMusicMode() const { return musicMode_; }
  int32_t GetSfxMode() const { return sfxMode_; }
  uint8_t GetSubtitles() const { return subtitles_; }
  uint8_t GetCommentary() const { return commentary_; }
  uint8_t GetRemasteredArt() const { return remasteredArt_; }
  uint8_t GetHighlightFlag() const { return highlight_; }
  uint8_t GetInterfaceFlagA() const { return verbBarRemastered_; }  // verb bar while the remastered look shows
  uint8_t GetInterfaceFlagB() const { return verbBarClassic_; }     // verb bar while the classic picture shows

  // Volumes of 5 or less (and values that are not numbers) become 0.
  void SetMusicVolume(float percent);
  void SetEffectsVolume(float percent);
  void SetVoiceVolume(float percent);
  void SetVoiceLanguage(int32_t language);  // English clears, German sets the client's German voice
  void SetSubtitles(uint8_t on);            // posts classic command 8 with 1 or 0
  void SetCommentary(uint8_t on) { commentary_ = on; }
  void SetRemasteredArt(uint8_t on) { remasteredArt_ = on; }  // the look itself is switched by the Game
  void SetHighlightFlag(uint8_t on) { highlight_ = on; }
  void SetInterfaceFlagA(uint8_t on) { verbBarRemastered_ = on; }
  void SetInterfaceFlagB(uint8_t on) { verbBarClassic_ = on; }
  void SetMusicMode(int32_t mode) { musicMode_ = mode; }
  void SetSfxMode(int32_t mode) { sfxMode_ = mode; }

  // The recordings a mode selects in a look: 0 classic, 1 remastered.
  static int32_t QualityFor(int32_t mode, bool classicLook);

 private:
  ShellAudio* audio_;
  float musicVolume_ = 100.0f;
  float effectsVolume_ = 100.0f;
  float voiceVolume_ = 100.0f;
  int32_t voiceLanguage_ = kEnglish;
  int32_t musicMode_ = kFollowLook;
  int32_t sfxMode_ = kFollowLook;
  uint8_t subtitles_ = 0;
  uint8_t commentary_ = 1;
  uint8_t remasteredArt_ = 1;
  uint8_t highlight_ = 1;
  uint8_t verbBarRemastered_ = 0;
  uint8_t verbBarClassic_ = 1;
};
