#pragma once
// qon::Path: a file name in one canonical spelling, relative to a base folder.
//
// Data names are lower case with '/' separators and no leading or trailing
// '/', so that two spellings of one file compare equal and so that the name
// hash of the text is the key of archive members. Base folder 1 is the
// per-user folder; its root is kept exactly as the system gives it (case and
// leading '/'), and only the part after it is normalised.
//
// A path is refused (IsRefused) when its data part is absolute, climbs out of
// its folder with "..", or had to be cut at kMaxLength: the file system opens
// nothing for a refused path. Data names stay inside the data folder, user
// files inside the user folder.
//
// Linux file names are UTF-8, so GetText() is what goes to the system;
// WideText() is a UTF-16 copy kept for callers that want one.

#include <cstdint>

#include "runtime/string.h"

namespace qon {

class Path {
 public:
  enum BaseFolder : int32_t {
    kNoBase = 0,      // relative to the working folder (the data folder)
    kUserFolder = 1,  // the per-user folder of settings and saves
  };
  static constexpr uint16_t kMaxLength = 255;
  static constexpr uint16_t kWideCapacity = 255;  // UTF-16 units including the NUL

  Path();
  explicit Path(const char* text);
  Path(const char* text, int32_t baseFolder, int32_t rooted);  // rooted: the text starts with the base's root
  Path(int32_t baseFolder, int32_t rooted);
  Path(const Path& other);
  Path(const Path& other, bool absolute);  // true: other made absolute; false: a plain copy
  Path& operator=(const Path& other);

  void SetText(const char* text);       // replaces the text with its normalised form
  void Append(const char* text);        // adds "/" and the normalised text
  void MakeAbsolute(const Path& other); // this = other's base root + other's text; rooted
  void SetToBaseFolder();               // this = the root of this path's base folder; rooted
  void Clear();                         // empty text; base and rooted flag stay

  bool operator==(const Path& other) const { return text_.GetHash() == other.text_.GetHash(); }
  bool operator!=(const Path& other) const { return !(*this == other); }
  bool operator<(const Path& other) const { return text_.GetHash() < other.text_.GetHash(); }
  bool IsPrefixOf(const Path& other) const;  // shorter, and other's text begins with this text (no '/' check)
  const char* GetExtension() const;          // after the last '.', never a final '.'; null when none

  const char* GetText() const { return text_.CStr(); }
  uint32_t GetHash() const { return text_.GetHash(); }
  uint16_t GetLength() const { return text_.GetLength(); }
  const char16_t* WideText() const { return wide_; }
  int32_t GetBaseFolder() const { return baseFolder_; }
  bool IsRooted() const { return rooted_ != 0; }
  bool IsRefused() const { return refused_; }

 private:
  void Reset(int32_t baseFolder, int32_t rooted);
  void AppendNormalised(const char* text);  // the data part: checked, then added after a '/'
  void RefreshWide();

  String text_;
  int32_t baseFolder_ = kNoBase;
  int32_t rooted_ = 0;
  uint16_t rootLength_ = 0;  // leading bytes of text_ that are a base root, kept verbatim
  bool refused_ = false;
  char16_t wide_[kWideCapacity];
};

// The root of a base folder: the per-user folder for 1 (computed once, created
// when missing, empty when it cannot be had), the empty text for any other id.
const char* GetBaseFolderRoot(int32_t baseFolder);

// out = in without one leading '\' or '/', lower-cased (C locale), '\' turned
// into '/', one trailing '/' dropped; cut at out's capacity. An empty `in`
// leaves out unchanged.
void NormalizePath(StringBase& out, const char* in);

// True when a normalised data name may be used: not absolute, no ".." part.
bool IsContainedPath(const char* normalised);

}  // namespace qon
