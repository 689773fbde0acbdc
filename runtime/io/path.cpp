#include "runtime/io/path.h"

#include <cstring>

#include "platform/user_folder.h"
#include "runtime/utf16.h"

namespace qon {

namespace {

// Writes the normalised form of `in` into out (capacity + 1 bytes) and returns
// its length; *cut tells whether the text did not fit.
uint16_t NormaliseInto(char* out, uint16_t capacity, const char* in, bool* cut) {
  *cut = false;
  if (in[0] == '\\' || in[0] == '/') {
    ++in;  // one separator only: a second one stays and makes the name absolute
  }
  uint16_t length = 0;
  for (; in[length] != '\0'; ++length) {
    if (length == capacity) {
      *cut = true;
      break;
    }
    char c = in[length];
    if (c == '\\') {
      c = '/';
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');  // the C locale's tolower: ASCII letters only
    }
    out[length] = c;
  }
  if (length > 0 && out[length - 1] == '/') {
    --length;
  }
  out[length] = '\0';
  return length;
}

bool StartsWithRoot(const char* text, const char* root, size_t rootLength) {
  return rootLength != 0 && std::strncmp(text, root, rootLength) == 0 &&
         (text[rootLength] == '\0' || text[rootLength] == '/' || text[rootLength] == '\\');
}

}  // namespace

const char* GetBaseFolderRoot(int32_t baseFolder) {
  if (baseFolder != Path::kUserFolder) {
    return "";
  }
  // Computed once for the life of the process; an empty root when there is no
  // usable home, so such paths fall back to the working folder.
  static const struct UserRoot {
    UserRoot() { platform::GetUserFolder(text, sizeof(text)); }
    char text[Path::kMaxLength + 1] = {};
  } root;
  return root.text;
}

void NormalizePath(StringBase& out, const char* in) {
  if (in == nullptr || in[0] == '\0') {
    return;
  }
  char buffer[Path::kMaxLength + 1];
  bool cut = false;
  const uint16_t length = NormaliseInto(buffer, Path::kMaxLength, in, &cut);
  out.Assign(buffer, length);  // a count of 0 leaves the empty text
}

bool IsContainedPath(const char* normalised) {
  if (normalised[0] == '/') {
    return false;
  }
  for (const char* part = normalised;;) {
    const char* slash = std::strchr(part, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - part) : std::strlen(part);
    if (length == 2 && part[0] == '.' && part[1] == '.') {
      return false;
    }
    if (slash == nullptr) {
      return true;
    }
    part = slash + 1;
  }
}

Path::Path() { Reset(kNoBase, 0); }

Path::Path(const char* text) {
  Reset(kNoBase, 0);
  SetText(text);
}

Path::Path(const char* text, int32_t baseFolder, int32_t rooted) {
  Reset(baseFolder, rooted);
  SetText(text);
}

Path::Path(int32_t baseFolder, int32_t rooted) { Reset(baseFolder, rooted); }

Path::Path(const Path& other) {
  Reset(other.baseFolder_, other.rooted_);
  *this = other;
}

Path::Path(const Path& other, bool absolute) {
  Reset(other.baseFolder_, other.rooted_);
  if (absolute) {
    MakeAbsolute(other);
  } else {
    *this = other;
  }
}

Path& Path::operator=(const Path& other) {
  if (this != &other) {
    baseFolder_ = other.baseFolder_;
    rooted_ = other.rooted_;
    rootLength_ = other.rootLength_;
    refused_ = other.refused_;
    text_.Assign(other.text_);
    std::memcpy(wide_, other.wide_, sizeof(wide_));
  }
  return *this;
}

void Path::Reset(int32_t baseFolder, int32_t rooted) {
  text_.Reserve(kMaxLength);
  text_.Clear();
  baseFolder_ = baseFolder;
  rooted_ = rooted;
  rootLength_ = 0;
  refused_ = false;
  std::memset(wide_, 0, sizeof(wide_));
}

void Path::SetText(const char* text) {
  text_.Clear();
  rootLength_ = 0;
  refused_ = false;
  if (text == nullptr) {
    text = "";
  }
  const char* root = rooted_ != 0 ? GetBaseFolderRoot(baseFolder_) : "";
  const size_t rootLength = std::strlen(root);
  if (StartsWithRoot(text, root, rootLength)) {
    text_.Assign(root);
    rootLength_ = static_cast<uint16_t>(rootLength);
    AppendNormalised(text + rootLength);
  } else {
    // A rooted text that does not begin with its folder's root lies outside it.
    refused_ = rootLength != 0;
    AppendNormalised(text);
  }
  RefreshWide();
}

void Path::Append(const char* text) {
  if (text != nullptr) {
    AppendNormalised(text);
    RefreshWide();
  }
}

void Path::AppendNormalised(const char* text) {
  char buffer[kMaxLength + 1];
  bool cut = false;
  const uint16_t length = NormaliseInto(buffer, kMaxLength, text, &cut);
  if (length == 0) {
    return;
  }
  if (cut || !IsContainedPath(buffer)) {
    refused_ = true;
  }
  const uint16_t used = text_.GetLength();
  const uint32_t needed = used + (used != 0 ? 1u : 0u) + length;
  if (needed > kMaxLength) {
    refused_ = true;  // a cut name would be another file
  }
  if (used != 0) {
    text_.AppendChar('/');
  }
  text_.Append(buffer);
}

void Path::MakeAbsolute(const Path& other) {
  if (&other == this) {
    const Path copy(other);
    MakeAbsolute(copy);
    return;
  }
  rooted_ = 1;
  if (other.rooted_ != 0) {
    text_.Assign(other.text_);
    rootLength_ = other.rootLength_;
    refused_ = other.refused_;
  } else {
    const char* root = GetBaseFolderRoot(other.baseFolder_);
    text_.Assign(root);
    rootLength_ = static_cast<uint16_t>(std::strlen(root));
    refused_ = other.refused_;
    AppendNormalised(other.text_.CStr());
  }
  RefreshWide();
}

void Path::SetToBaseFolder() {
  rooted_ = 1;
  SetText(GetBaseFolderRoot(baseFolder_));
}

void Path::Clear() {
  text_.Clear();
  rootLength_ = 0;
  refused_ = false;
  std::memset(wide_, 0, sizeof(wide_));
}

bool Path::IsPrefixOf(const Path& other) const {
  const uint16_t length = text_.GetLength();
  return length < other.text_.GetLength() && std::strncmp(other.text_.CStr(), text_.CStr(), length) == 0;
}

const char* Path::GetExtension() const {
  const char* text = text_.CStr();
  for (int32_t i = static_cast<int32_t>(text_.GetLength()) - 2; i >= 0; --i) {
    if (text[i] == '.') {
      return text + i + 1;
    }
  }
  return nullptr;
}

void Path::RefreshWide() {
  // A text that needs more UTF-16 units than the copy holds leaves an empty
  // copy rather than the previous file's name.
  if (!Utf8ToWide(text_.CStr(), wide_, kWideCapacity)) {
    std::memset(wide_, 0, sizeof(wide_));
  }
}

}  // namespace qon
