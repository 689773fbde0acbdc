// zem_asset_builder: writes the picture and effect files the renderer reads.
//   solid-png <width> <height> <RRGGBBAA> <out.png>
//   png <in.png> <out.png>                        re-encode any PNG as 8-bit RGB(A)
//   dxt <in.png> <out.dxt> [dxt1|dxt1a|dxt5] [mips] [plain]
//   ftx <in.png> <out.ftx> <1|2>
//   effect <manifest> <out.fx.gl>
//   art-png <in.art> <out.png>                    a picture written as text
//   font <source> <out.font> [scale]              the font file and its FTX sheet beside it (sheet: .png or .art),
//                                                 optionally 2-16 times as large, or <across>x<down>
//                                                 times (a narrower face: 3x4)
//   bundle <manifest> <out.bundle>
//   compose <source> <out.png> [<out.d>]         a picture composed at its size (docs/formats/composed-picture.md),
//                                                 optionally with a make-style list of the files it read
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/assets/art_picture.h"
#include "tools/assets/bundle_writer.h"
#include "tools/assets/dxt_file.h"
#include "tools/assets/effect_manifest.h"
#include "tools/assets/ftx_file.h"
#include "tools/assets/picture_composer.h"
#include "tools/assets/png_file.h"
#include "tools/assets/sprite_font_writer.h"
#include "twodee/text/font_file.h"

namespace {

// False means the file could not be opened. An empty file is read successfully and leaves out
// empty, so its contents are left for the parser or decoder to judge.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path target(path);
  // A bare file name has no parent path, and there is then no folder to create.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
  // Written beside the target and renamed over it, so a failed build leaves no half file.
  const std::string temporary = path + ".tmp";
  {
    // The inner scope closes the stream before the rename, so the data is flushed and the file is
    // no longer open when it is moved.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
      return false;
  }
  std::error_code error;
  // The error_code overload reports a failed rename through the return value instead of throwing.
  std::filesystem::rename(temporary, path, error);
  return !error;
}

// Returns the process exit code, so main can print the message and leave with a single return
// statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "zem_asset_builder: %s\n", message.c_str());
  return 1;
}

bool LoadPng(const std::string& path, Assets::AssetImage& image, std::string& error) {
  std::vector<uint8_t> file;
  if (!ReadFile(path, file)) return error = "cannot read " + path, false;
  return Assets::DecodePng(file, image, error);
}

// A PNG file, or a picture written as text when the name ends in ".art".
bool LoadPicture(const std::string& path, Assets::AssetImage& image, std::string& error) {
  // The length test comes first because size() - 4 would wrap around for shorter names. The
  // comparison is case-sensitive, so a name ending in ".ART" is read as a PNG.
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".art") != 0) return LoadPng(path, image, error);
  std::vector<uint8_t> text;
  if (!ReadFile(path, text)) return error = "cannot read " + path, false;
  return Assets::ParseArtPicture(std::string(text.begin(), text.end()), image, error);
}

bool ParseScale(const std::string& text, uint32_t& scale) {
  // Allowing one or two digits and nothing else means stoul cannot throw or overflow. Values from
  // 0 to 99 pass here; this function does not apply the range given in the usage text.
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  scale = static_cast<uint32_t>(std::stoul(text));
  return true;
}

// "<n>" or "<across>x<down>".
bool ParseScales(const std::string& text, uint32_t& across, uint32_t& down) {
  const size_t x = text.find('x');
  // A single number is parsed twice so that both directions get it: "2" gives 2 across and 2 down.
  if (x == std::string::npos) return ParseScale(text, across) && ParseScale(text, down);
  // "3x4" gives 3 across and 4 down. "3x" fails on the empty second part, and "3x4x5" fails
  // because "4x5" is not all digits.
  return ParseScale(text.substr(0, x), across) && ParseScale(text.substr(x + 1), down);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Fail("usage: solid-png | png | dxt | ftx | effect | art-png | font | bundle | compose ...");
  const std::string& command = args[0];
  // Each command below fills out with the finished bytes and target with the path, and the single
  // WriteFile at the end saves them. A command that fails returns before that point, so its main
  // output is not touched.
  std::vector<uint8_t> out;
  std::string error;
  std::string target;
  // The counts include the command word itself, so 5 here means four arguments after it.
  if (command == "solid-png" && args.size() == 5) {
    const uint32_t rgba = static_cast<uint32_t>(std::strtoul(args[3].c_str(), nullptr, 16));
    const Assets::AssetImage image = Assets::AssetImage::Solid(
        static_cast<uint32_t>(std::atoi(args[1].c_str())), static_cast<uint32_t>(std::atoi(args[2].c_str())), rgba);
    if (!Assets::EncodePng(image, out, error)) return Fail(error);
    target = args[4];
  } else if (command == "png" && args.size() == 3) {
    Assets::AssetImage image;
    // The || chain stops at the first failing step, so error holds that step's message.
    if (!LoadPng(args[1], image, error) || !Assets::EncodePng(image, out, error)) return Fail(error);
    target = args[2];
  } else if (command == "dxt" && args.size() >= 3) {
    Assets::AssetImage image;
    if (!LoadPng(args[1], image, error)) return Fail(error);
    Assets::DxtOptions options;
    // Options start after the two paths and may come in any order. If several kinds are given, the
    // last one wins.
    for (size_t i = 3; i < args.size(); ++i) {
      if (args[i] == "dxt1") options.kind = Assets::DxtKind::Dxt1;
      else if (args[i] == "dxt1a") options.kind = Assets::DxtKind::Dxt1Alpha;
      else if (args[i] == "dxt5") options.kind = Assets::DxtKind::Dxt5;
      else if (args[i] == "mips") options.mipmaps = true;
      else if (args[i] == "plain") options.spriteColours = false;
      else return Fail("unknown dxt option " + args[i]);
    }
    if (!Assets::EncodeDxt(image, options, out, error)) return Fail(error);
    target = args[2];
  } else if (command == "ftx" && args.size() == 4) {
    Assets::AssetImage image;
    if (!LoadPng(args[1], image, error) ||
        !Assets::EncodeFtx(image, static_cast<uint32_t>(std::atoi(args[3].c_str())), out, error))
      return Fail(error);
    target = args[2];
  } else if (command == "effect" && args.size() == 3) {
    std::vector<uint8_t> manifestBytes, vertex, fragment;
    if (!ReadFile(args[1], manifestBytes)) return Fail("cannot read " + args[1]);
    Assets::EffectManifest manifest;
    if (!Assets::ParseEffectManifest(std::string(manifestBytes.begin(), manifestBytes.end()), manifest, error))
      return Fail(args[1] + ": " + error);
    // Shader names in the manifest are relative to the manifest's own folder, not to the working
    // directory.
    const std::filesystem::path folder = std::filesystem::path(args[1]).parent_path();
    if (!ReadFile((folder / manifest.vertexFile).string(), vertex) ||
        !ReadFile((folder / manifest.fragmentFile).string(), fragment))
      return Fail("cannot read the shader texts of " + args[1]);
    // The manifest's defines are worked into both shader texts before they are encoded.
    if (!Assets::EncodeEffect(manifest, Assets::WithDefines(manifest, std::string(vertex.begin(), vertex.end())),
                              Assets::WithDefines(manifest, std::string(fragment.begin(), fragment.end())), out,
                              error))
      return Fail(args[1] + ": " + error);
    target = args[2];
  } else if (command == "art-png" && args.size() == 3) {
    std::vector<uint8_t> text;
    Assets::AssetImage image;
    if (!ReadFile(args[1], text)) return Fail("cannot read " + args[1]);
    if (!Assets::ParseArtPicture(std::string(text.begin(), text.end()), image, error) ||
        !Assets::EncodePng(image, out, error))
      return Fail(args[1] + ": " + error);
    target = args[2];
  } else if (command == "font" && (args.size() == 3 || args.size() == 4)) {
    std::vector<uint8_t> text, sheet;
    Assets::FontSpec spec;
    Assets::AssetImage image;
    if (!ReadFile(args[1], text)) return Fail("cannot read " + args[1]);
    if (!Assets::ParseFontSource(std::string(text.begin(), text.end()), spec, error))
      return Fail(args[1] + ": " + error);
    const std::filesystem::path folder = std::filesystem::path(args[1]).parent_path();
    std::string sheetName;
    // The sheet's name is derived from the output name, so an unsuitable name is refused before
    // the picture is loaded or anything is written.
    if (!TwoDee::Text::MakeFontSheetName(args[2].c_str(), sheetName))
      return Fail(args[2] + ": a font file needs an extension (its sheet replaces it with ftx)");
    // Without a scale argument both factors stay 1, and ScaleFont is still called with them.
    uint32_t across = 1, down = 1;
    if (args.size() == 4 && !ParseScales(args[3], across, down)) {
      return Fail("scale " + args[3] + " is not a number or <across>x<down>");
    }
    // The order matters: scaling comes before both encoders, so the sheet and the font file are
    // made from the same spec. Both are encoded in memory before either is written, so an encoding
    // error leaves neither new file behind.
    if (!LoadPicture((folder / spec.sheetFile).string(), image, error) ||
        !Assets::ScaleFont(across, down, spec, image, error) || !Assets::EncodeFtx(image, spec.channels, sheet, error) ||
        !Assets::EncodeFont(spec, out, error))
      return Fail(args[1] + ": " + error);
    // This command has two outputs. The sheet is written here and the font file by the common
    // write at the end, so if the sheet cannot be written the font file is not replaced.
    if (!WriteFile(sheetName, sheet)) return Fail("cannot write " + sheetName);
    target = args[2];
  } else if (command == "bundle" && args.size() == 3) {
    std::vector<uint8_t> text;
    Assets::BundleSpec spec;
    if (!ReadFile(args[1], text)) return Fail("cannot read " + args[1]);
    if (!Assets::ParseBundleManifest(std::string(text.begin(), text.end()), spec, error))
      return Fail(args[1] + ": " + error);
    // Encoding a parsed manifest has no failure result, so there is nothing to check here.
    Assets::EncodeBundle(spec, out);
    target = args[2];
  } else if (command == "compose" && (args.size() == 3 || args.size() == 4)) {
    Assets::ComposedPicture picture;
    if (!Assets::ComposePictureFile(args[1], &picture, &error) || !Assets::EncodePng(picture.image, out, error))
      return Fail(error);
    target = args[2];
    if (args.size() == 4) {
      // What the build re-runs this for: the target, then every file read.
      const auto escaped = [](const std::string& path) {
        std::string text;
        for (const char c : path) text += c == ' ' ? std::string("\\ ") : std::string(1, c);
        return text;
      };
      // For a target out.png that read a.art and b.png the line is "out.png: a.art b.png".
      std::string depends = escaped(target) + ":";
      for (const std::string& input : picture.inputs) depends += " " + escaped(input);
      depends += "\n";
      // The list is written before the picture, so a failure here ends the run with the target
      // unchanged.
      if (!WriteFile(args[3], std::vector<uint8_t>(depends.begin(), depends.end())))
        return Fail("cannot write " + args[3]);
    }
  } else {
    // Reached for an unknown command and also for a known one with the wrong number of arguments,
    // since the count is part of each condition.
    return Fail("bad arguments for " + command);
  }
  if (!WriteFile(target, out)) return Fail("cannot write " + target);
  return 0;
}
