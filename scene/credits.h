#pragma once
// Credits::Credits: the rolling credits of a "credits" resource. The file's
// sections become Section records of Row objects (text lines, text pairs in
// two columns, pictures) with the fonts, colours and pictures they name. The
// menu that owns the resource gives it the screen area (SetArea), starts it,
// advances it by seconds and draws it into a sprite buffer every frame.
//
// Sections run one after another, each waiting for its start delay, fading in,
// holding (or scrolling its rows upward over 300 seconds), fading out; the
// next section starts once the current one lets it (its next-section time
// passed, or it fades out), so several sections can be on screen together.
// The current section index is -1 once the last section has started (and
// after Stop).
//
// Fonts come from the font directory, chosen for the screen size again at
// every SetArea; pictures are bundles of the root indexes, looked up without
// loading: a picture shows only while its bundle is loaded. All measuring
// happens in Start, Relayout and SetArea. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/colour.h"
#include "runtime/resource_handle.h"
#include "runtime/vector2.h"

namespace blob {
class Ref;
}
namespace TwoDee {
class SpriteBuffer;
}

namespace Credits {

class Credits;

struct FontDescriptor {
  uint32_t face = 0;
  uint32_t size = 0;
  uint32_t style = 0;
};

// One line of a section (abstract). Positions are relative to the section;
// the size includes the margins.
class Row {
 public:
  virtual ~Row() = default;
  virtual void Draw(const Credits& credits, const qon::Vector2& base, float alpha,
                    TwoDee::SpriteBuffer* buffer) const = 0;
  virtual void PlaceHorizontally(const Credits& credits, float contentWidth) = 0;
  virtual qon::Vector2 Measure(const Credits& credits) = 0;

  // Top margin, Measure and bottom margin from the height y down; sets the
  // position's y and the size.
  void Layout(const Credits& credits, float y);

  float topMargin = 0.0f, bottomMargin = 0.0f;  // virtual units
  uint32_t align = 0;                           // 0 left, 1 centre, 2 right
  uint32_t font = 0, colour = 0;
  qon::Vector2 position, size;
};

class Section {
 public:
  enum State : int32_t { kIdle = 0, kWaiting = 1, kFadingIn = 2, kHolding = 3, kFadingOut = 4 };

  void Start(const Credits& credits);
  void Relayout(const Credits& credits);  // the rows measured and placed again; the times stay
  void Update(const Credits& credits, float seconds);
  void Draw(const Credits& credits, TwoDee::SpriteBuffer* buffer) const;
  bool CanStartNext() const;
  // Moves a scrolling section's rows for its elapsed time; true while a row's
  // bottom is at or below the area's top.
  bool ScrollStep(const Credits& credits);
  void Stop() { state = kIdle; }

  uint32_t verticalAlign = 0;
  uint32_t fadeInMode = 0;
  float fadeInTime = 0.0f;
  uint32_t fadeOutMode = 0;
  float fadeOutTime = 0.0f;
  float startDelay = 0.0f;
  uint8_t scrolling = 0;
  float holdTime = 0.0f;
  float nextTime = 0.0f;
  std::vector<std::unique_ptr<Row>> rows;
  float phaseTime = 0.0f;
  float elapsed = 0.0f;
  int32_t state = kIdle;
  float alpha = 0.0f;
  uint32_t firstVisibleRow = 0;
  qon::Vector2 offset;
  float contentWidth = 0.0f;
  float contentHeight = 0.0f;

 private:
  void Measure(const Credits& credits);
};

class Credits {
 public:
  // The object of a block that passed credits_format::kCreditsRecord's
  // validation: texts copied (as Latin-1), fonts found and loaded, pictures
  // looked up. Keeps no pointer into the block.
  static std::unique_ptr<Credits> Build(const blob::Ref& header);
  // Validates the bytes first; null with the fault in error.
  static std::unique_ptr<Credits> FromBytes(const uint8_t* data, uint32_t size, const char* file, std::string* error);

  void Start();
  void Update(float seconds);
  void Draw(TwoDee::SpriteBuffer* buffer) const;
  void SetArea(float x, float y, float width, float height);
  void Stop();

  // Font index out of range: font 0 (empty without fonts). Colour: colour 0
  // (white without colours). Image: empty out of range.
  qon::ResourceHandle GetFont(int32_t index) const;
  qon::Colour GetColour(int32_t index) const;
  qon::ResourceHandle GetImage(int32_t index) const;

  int32_t GetCurrentSection() const { return current_; }
  const qon::Vector2& GetAreaPosition() const { return areaPosition_; }
  const qon::Vector2& GetAreaSize() const { return areaSize_; }
  uint32_t GetSectionCount() const { return static_cast<uint32_t>(sections_.size()); }
  Section& GetSection(uint32_t index) { return sections_[index]; }
  const Section& GetSection(uint32_t index) const { return sections_[index]; }
  const std::vector<uint32_t>& GetActive() const { return active_; }  // section indexes, in list order
  uint32_t GetFontCount() const { return static_cast<uint32_t>(fonts_.size()); }
  const FontDescriptor& GetFontDescriptor(uint32_t index) const { return fontDescriptors_[index]; }
  uint32_t GetColourCount() const { return static_cast<uint32_t>(colours_.size()); }
  uint32_t GetImageCount() const { return static_cast<uint32_t>(images_.size()); }

 private:
  void FindFonts();
  void StartSection(uint32_t index);

  qon::Vector2 areaPosition_, areaSize_;
  std::vector<Section> sections_;
  std::vector<qon::ResourceHandle> fonts_;
  std::vector<FontDescriptor> fontDescriptors_;
  std::vector<qon::Colour> colours_;
  std::vector<qon::ResourceHandle> images_;
  int32_t current_ = 0;
  std::vector<uint32_t> active_;  // the running sections, in the order they started
};

}  // namespace Credits

namespace qon {
class ResourceLoadContext;
class ResourceManager;
class String;
}  // namespace qon

// The "credits" type's callbacks: the file read whole, validated, the object
// built and the block freed. Null when the file is missing, short or malformed.
void* LoadCreditsResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context);
void FreeCreditsResource(void* credits);
// The object behind a ready "credits" handle, or null.
Credits::Credits* GetReadyCredits(const qon::ResourceHandle& handle);
