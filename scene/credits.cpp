/*
 * Turns a checked credits block into sections of rows and plays them. Build copies what it needs
 * out of the block; Start and Update then take each section through waiting, fading in, holding
 * and fading out to idle. Sections can overlap, so active_ lists the ones to update and draw,
 * while current_ is the one started last, which decides when its successor starts, or -1 when none
 * is left to start. Layouts are stored, not worked out at each draw, so a new area or font means
 * measuring again, as SetArea does.
 */
#include "scene/credits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "runtime/latin1_text.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "scene/blob_load.h"
#include "scene/blob_ref.h"
#include "scene/credit_rows.h"
#include "scene/credits_format.h"
#include "scene/font_directory.h"
#include "scene/index.h"
#include "scene/presentation_index.h"
#include "scene/presentation_types.h"
#include "twodee/virtual_resolution.h"

namespace Credits {
namespace {

namespace fmt = credits_format;

constexpr float kLongStepSeconds = 1.0f;  // a longer step counts as one frame
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kScrollSeconds = 300.0f;  // every scrolling section rolls its content over this time

void MakeLoaded(const qon::ResourceHandle& handle) {
  if (handle.IsNull() || handle.IsReady()) return;
  if (qon::ResourceManager* manager = handle.GetManager()) manager->EnsureLoaded(handle);
}

qon::ResourceHandle FindFont(const FontDirectory& directory, const FontDescriptor& font) {
  // Faces and styles are bytes in the directory: wider values name no font.
  if (font.face > UINT8_MAX || font.style > UINT8_MAX) return qon::ResourceHandle();
  // The directory takes a signed size, so a larger value is held at INT32_MAX where a plain cast
  // would turn negative.
  const int32_t size = static_cast<int32_t>(std::min<uint32_t>(font.size, INT32_MAX));
  qon::ResourceHandle handle =
      directory.FindBestFont(static_cast<uint8_t>(font.face), size, static_cast<uint8_t>(font.style), false);
  MakeLoaded(handle);
  return handle;
}

// Gives null for an unknown kind, and Build leaves that entry out, so a section may have fewer
// rows than entries. Texts are converted into the row's own strings, which lets the block be freed
// afterwards.
std::unique_ptr<Row> MakeRow(const blob::Ref& entry) {
  std::unique_ptr<Row> row;
  switch (entry.U32(fmt::kKind)) {
    case fmt::kTextLine: {
      auto line = std::make_unique<TextRow>();
      qon::Utf8ToLatin1(entry.Text(fmt::kLineText), line->text);
      row = std::move(line);
      break;
    }
    case fmt::kTextPair: {
      auto pair = std::make_unique<CreditsRow>();
      qon::Utf8ToLatin1(entry.Text(fmt::kLeftText), pair->leftText);
      qon::Utf8ToLatin1(entry.Text(fmt::kRightText), pair->rightText);
      pair->gap = entry.F32(fmt::kGap);
      pair->leftFont = entry.U32(fmt::kLeftFont);
      pair->leftColour = entry.U32(fmt::kLeftColour);
      pair->leftVerticalAlign = entry.U32(fmt::kLeftVerticalAlign);
      pair->rightVerticalAlign = entry.U32(fmt::kRightVerticalAlign);
      row = std::move(pair);
      break;
    }
    case fmt::kPicture: {
      auto picture = std::make_unique<ImageRow>();
      picture->image = entry.U32(fmt::kImage);
      picture->spriteHash = entry.U32(fmt::kSpriteHash);
      picture->width = static_cast<float>(entry.I32(fmt::kPictureWidth));
      picture->height = static_cast<float>(entry.I32(fmt::kPictureHeight));
      row = std::move(picture);
      break;
    }
    default:
      return nullptr;  // an entry of another kind makes no row
  }
  // These fields are common to the kinds. In a text pair, font and colour belong to the right
  // text; the left text has its own two.
  row->topMargin = entry.F32(fmt::kTopMargin);
  row->bottomMargin = entry.F32(fmt::kBottomMargin);
  row->align = entry.U32(fmt::kAlign);
  row->font = entry.U32(fmt::kFont);
  row->colour = entry.U32(fmt::kColour);
  return row;
}

}  // namespace

// --- Section ---

void Section::Start(const Credits& credits) {
  state = kWaiting;
  phaseTime = 0.0f;
  elapsed = 0.0f;
  alpha = 0.0f;
  offset.x = 0.0f;
  firstVisibleRow = 0;
  Measure(credits);
  Update(credits, 0.0f);
}

// Keeps the state and the clocks, so the section goes on from where it was: while it scrolls, the
// next Update works the offset out again from elapsed. Row heights may have changed, so the search
// for the first visible row begins again.
void Section::Relayout(const Credits& credits) {
  Measure(credits);
  firstVisibleRow = 0;
}

// Two passes are needed: a row's x depends on contentWidth, which is final only once the last row
// has been measured. It starts at the area's width and grows for wider rows. Without scrolling,
// content taller than the area is held at offset 0, so its top stays in view.
void Section::Measure(const Credits& credits) {
  const qon::Vector2& area = credits.GetAreaSize();
  contentWidth = area.x;
  contentHeight = 0.0f;
  for (const std::unique_ptr<Row>& row : rows) {
    row->Layout(credits, contentHeight);
    contentWidth = std::max(contentWidth, row->size.x);
    contentHeight += row->size.y;
  }
  if (scrolling != 0) {
    offset.y = area.y;  // the rows start just below the area
  } else if (verticalAlign == 1) {
    offset.y = std::max((area.y - contentHeight) * 0.5f, 0.0f);
  } else if (verticalAlign == 2) {
    offset.y = std::max(area.y - contentHeight, 0.0f);
  } else {
    offset.y = 0.0f;
  }
  for (const std::unique_ptr<Row>& row : rows) row->PlaceHorizontally(credits, contentWidth);
}

// The offset comes from the total time, not from summed movements, so it does not depend on the
// frame rate. For an area 500 high, rows ending at 1000 and 150 seconds elapsed, it is 500 - 0.5 *
// (1000 + 50) = -25. Returns false once the last row has passed the top, and at once for a section
// without rows.
bool Section::ScrollStep(const Credits& credits) {
  const float areaHeight = credits.GetAreaSize().y;
  const float bottom = rows.empty() ? 0.0f : rows.back()->position.y + rows.back()->size.y;
  offset.y = areaHeight - (elapsed / kScrollSeconds) * (bottom + areaHeight / 10.0f);
  while (firstVisibleRow < rows.size()) {
    const Row& row = *rows[firstVisibleRow];
    if (!(row.position.y + row.size.y + offset.y < 0.0f)) break;
    ++firstVisibleRow;
  }
  return firstVisibleRow < rows.size();
}

// A finished phase runs on into the next within the same call and hands over its spare time: with
// a delay of 0.5 and phaseTime at 0.75, the fade-in begins 0.25 seconds in. A fade time of 0
// counts as complete, which also avoids dividing by it. After a stall of 2.5 seconds only 1/60 is
// added, so the stall does not skip phases.
void Section::Update(const Credits& credits, float seconds) {
  if (seconds > kLongStepSeconds) seconds = kFrameSeconds;
  if (state == kIdle) return;
  phaseTime += seconds;
  elapsed += seconds;
  if (state == kWaiting) {
    if (phaseTime < startDelay) return;
    state = kFadingIn;
    phaseTime -= startDelay;
  }
  if (state == kFadingIn) {
    if (scrolling != 0) ScrollStep(credits);
    const float d = fadeInTime == 0.0f ? 1.0f : phaseTime / fadeInTime;
    if (fadeInMode == 0) {
      alpha = d >= 1.0f ? 1.0f : 0.0f;
    } else if (fadeInMode == 1) {
      alpha = std::clamp(d, 0.0f, 1.0f);
    } else {
      return;
    }
    if (!(d >= 1.0f)) return;
    state = kHolding;
    phaseTime -= fadeInTime;
  }
  if (state == kHolding) {
    if (scrolling != 0) {
      if (ScrollStep(credits)) return;
      // Scrolling ends when the rows are gone, not at holdTime, so there is no spare time to hand
      // over and the fade-out starts from 0.
      phaseTime = 0.0f;
    } else {
      if (phaseTime < holdTime) return;
      phaseTime -= holdTime;
    }
    state = kFadingOut;
  }
  if (state == kFadingOut) {
    const float d = fadeOutTime == 0.0f ? 1.0f : phaseTime / fadeOutTime;
    if (fadeOutMode == 0) {
      alpha = d >= 1.0f ? 0.0f : 1.0f;
    } else if (fadeOutMode == 1) {
      alpha = 1.0f - std::clamp(d, 0.0f, 1.0f);
    } else {
      return;
    }
    if (d >= 1.0f) state = kIdle;
  }
}

// A negative nextTime makes the next section wait for this one's fade-out. Otherwise it counts
// from this section's start, delay included, so the two can be on screen together.
bool Section::CanStartNext() const {
  if (state == kIdle || state == kFadingOut) return true;
  return nextTime >= 0.0f && nextTime < elapsed;
}

// Adding 0.5 and flooring rounds to the nearest pixel: 10.6 becomes 11. The test that ends the
// loop leaves out the area position, because row positions and the offset are relative to the
// area.
void Section::Draw(const Credits& credits, TwoDee::SpriteBuffer* buffer) const {
  const qon::Vector2 base = credits.GetAreaPosition().Add(offset).Add(qon::Vector2(0.5f, 0.5f)).Floor();
  const float areaHeight = credits.GetAreaSize().y;
  for (size_t i = firstVisibleRow; i < rows.size(); ++i) {
    const Row& row = *rows[i];
    row.Draw(credits, base, alpha, buffer);
    if (row.position.y + offset.y > areaHeight) break;  // the rows below are off the area too
  }
}

// --- Credits ---

std::unique_ptr<Credits> Credits::Build(const blob::Ref& header) {
  auto credits = std::make_unique<Credits>();
  const uint32_t sectionCount = header.Count(fmt::kSections);
  credits->sections_.resize(sectionCount);
  for (uint32_t s = 0; s < sectionCount; ++s) {
    const blob::Ref record = header.Element(fmt::kSections, fmt::kSectionSize, s);
    Section& section = credits->sections_[s];
    section.verticalAlign = record.U32(fmt::kVerticalAlign);
    section.startDelay = record.F32(fmt::kStartDelay);
    section.holdTime = record.F32(fmt::kHoldTime);
    section.nextTime = record.F32(fmt::kNextTime);
    section.fadeInMode = record.U32(fmt::kFadeInMode);
    section.fadeInTime = record.F32(fmt::kFadeInTime);
    section.fadeOutMode = record.U32(fmt::kFadeOutMode);
    section.fadeOutTime = record.F32(fmt::kFadeOutTime);
    section.scrolling = record.U32(fmt::kScrolling) != 0 ? 1 : 0;
    const uint32_t entryCount = record.Count(fmt::kEntries);
    for (uint32_t e = 0; e < entryCount; ++e) {
      std::unique_ptr<Row> row = MakeRow(record.Element(fmt::kEntries, fmt::kEntrySize, e));
      if (row) section.rows.push_back(std::move(row));
    }
  }

  const uint32_t fontCount = header.Count(fmt::kFonts);
  for (uint32_t f = 0; f < fontCount; ++f) {
    const blob::Ref record = header.Element(fmt::kFonts, fmt::kFontSize, f);
    credits->fontDescriptors_.push_back(
        {record.U32(fmt::kFontFace), record.U32(fmt::kFontPixels), record.U32(fmt::kFontStyle)});
  }
  credits->fonts_.resize(fontCount);
  if (FontDirectory* directory = GetFontDirectory()) {
    // A 5:4 screen has its font scale brought up to date before the choice.
    const float virtualHeight = TwoDee::GetVirtualHeight();
    const float aspect = virtualHeight != 0.0f ? TwoDee::GetVirtualWidth() / virtualHeight : 0.0f;
    if (aspect > 1.24f && aspect < 1.26f) directory->UpdateScale();
    credits->FindFonts();
    directory->UpdateScale();
  }

  const uint32_t colourCount = header.Count(fmt::kColours);
  for (uint32_t c = 0; c < colourCount; ++c) {
    credits->colours_.push_back(qon::Colour::FromARGB(header.Word(fmt::kColours, c)));
  }

  // Pictures are looked up, never loaded: one shows while something else keeps its bundle loaded.
  const RootIndexList* indexes = GetRootIndexList();
  const uint32_t imageCount = header.Count(fmt::kImages);
  for (uint32_t i = 0; i < imageCount; ++i) {
    const uint32_t hash = header.Word(fmt::kImages, i);
    // A null handle is stored while the indexes are not loaded, so that each picture keeps the
    // position its rows refer to.
    credits->images_.push_back(indexes != nullptr && indexes->IsLoaded() ? indexes->FindBundle(hash)
                                                                         : qon::ResourceHandle());
  }
  return credits;
}

// Build follows counts and offsets without testing them, so the bytes have to pass the credits
// rules first.
std::unique_ptr<Credits> Credits::FromBytes(const uint8_t* data, uint32_t size, const char* file, std::string* error) {
  if (!blob::ValidateBytes(data, size, file, fmt::kCreditsRecord, error)) return nullptr;
  return Build(blob::Ref(data, size, 0));
}

void Credits::FindFonts() {
  FontDirectory* directory = GetFontDirectory();
  if (directory == nullptr) return;
  for (size_t f = 0; f < fontDescriptors_.size(); ++f) fonts_[f] = FindFont(*directory, fontDescriptors_[f]);
}

// Fonts come first because starting section 0 measures its rows at once. Sections of an earlier
// run are stopped and dropped, so that no index is in active_ twice.
void Credits::Start() {
  for (const qon::ResourceHandle& font : fonts_) MakeLoaded(font);
  for (uint32_t index : active_) sections_[index].Stop();
  active_.clear();
  if (sections_.empty()) {
    current_ = -1;
    return;
  }
  current_ = 0;
  StartSection(0);
}

void Credits::StartSection(uint32_t index) {
  active_.push_back(index);
  sections_[index].Start(*this);
}

// An erase moves the next index into place i, so i advances only when nothing was removed. At most
// one section starts in a call, and it gets its first timed step in the following one. Once the
// last section lets go, current_ becomes -1 and no more are started, while those still active play
// on.
void Credits::Update(float seconds) {
  for (size_t i = 0; i < active_.size();) {
    Section& section = sections_[active_[i]];
    section.Update(*this, seconds);
    if (section.state == Section::kIdle) {
      active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (current_ < 0 || !sections_[static_cast<size_t>(current_)].CanStartNext()) return;
  if (static_cast<size_t>(current_) + 1 >= sections_.size()) {
    current_ = -1;
    return;
  }
  ++current_;
  StartSection(static_cast<uint32_t>(current_));
}

void Credits::Draw(TwoDee::SpriteBuffer* buffer) const {
  for (uint32_t index : active_) sections_[index].Draw(*this, buffer);
}

// Relayout comes after the fonts and the area are replaced, as it measures with both. Only active
// sections need it: the others are measured when they start.
void Credits::SetArea(float x, float y, float width, float height) {
  FontDirectory* directory = GetFontDirectory();
  if (directory != nullptr) directory->UpdateScale();
  FindFonts();
  areaPosition_ = qon::Vector2(x, y);
  areaSize_ = qon::Vector2(width, height);
  for (uint32_t index : active_) sections_[index].Relayout(*this);
  if (directory != nullptr) directory->UpdateScale();
}

void Credits::Stop() {
  current_ = -1;
  for (uint32_t index : active_) sections_[index].Stop();
  active_.clear();
}

qon::ResourceHandle Credits::GetFont(int32_t index) const {
  if (fonts_.empty()) return qon::ResourceHandle();
  if (index < 0 || static_cast<size_t>(index) >= fonts_.size()) return fonts_[0];
  return fonts_[static_cast<size_t>(index)];
}

qon::Colour Credits::GetColour(int32_t index) const {
  if (colours_.empty()) return qon::Colour(1.0f, 1.0f, 1.0f, 1.0f);
  if (index < 0 || static_cast<size_t>(index) >= colours_.size()) return colours_[0];
  return colours_[static_cast<size_t>(index)];
}

// Unlike fonts and colours, an index out of range does not fall back to the first entry, so the
// row gets no picture instead of a wrong one.
qon::ResourceHandle Credits::GetImage(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= images_.size()) return qon::ResourceHandle();
  return images_[static_cast<size_t>(index)];
}

}  // namespace Credits

void* LoadCreditsResource(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  std::unique_ptr<qon::ResourceBlob> blob(blob::LoadBlob(name->CStr(), context, credits_format::kCreditsRecord));
  if (!blob) return nullptr;
  return Credits::Credits::Build(blob::Ref::Header(*blob)).release();  // the block goes: the texts are copied
}

// The loaded resource is the built Credits object, not a blob, so it is freed with delete.
void FreeCreditsResource(void* credits) { delete static_cast<Credits::Credits*>(credits); }

// The stored object is untyped, so it is cast only if the resource's key has the type of the
// credits class. The name given to MakeKey plays no part in the comparison, which looks at the
// type alone.
Credits::Credits* GetReadyCredits(const qon::ResourceHandle& handle) {
  void* object = handle.GetIfReady();
  qon::ResourceManager* manager = handle.GetManager();
  if (object == nullptr || manager == nullptr) return nullptr;
  const qon::ResourceKey key = manager->MakeKey(qon::String("credits"), kCreditsClass);
  return !key.IsNull() && handle.GetEntry()->key.GetType() == key.GetType() ? static_cast<Credits::Credits*>(object)
                                                                            : nullptr;
}
