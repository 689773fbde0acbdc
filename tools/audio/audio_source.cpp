/*
 * Reads the line-based source of sound banks and the audio mapping, then writes the files it
 * describes. ParseAudioSource makes or loads the samples of every sound while it parses, so
 * WriteAudioSource needs only the AudioSource and no input files. Sounds join the bank named last,
 * so a bank line must come before them. Parsing writes nothing to disk.
 */
#include "tools/audio/audio_source.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/audio/effect_names.h"
#include "tools/audio/signals.h"

namespace audiotools {

namespace {

// An empty file counts as read and leaves bytes empty.
bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool parseCodec(const std::string& word, mixer::Codec* codec) {
  if (word == "pcm") *codec = mixer::Codec::kPcm16;
  else if (word == "vorbis") *codec = mixer::Codec::kVorbis;
  else return false;
  return true;
}

// Rounds down to whole frames: 10 ms at 22050 Hz is 220.5 and gives 220.
uint32_t framesOf(double ms, int rate) { return static_cast<uint32_t>(ms * rate / 1000.0); }

// The signal words after "sound <name> <codec> <rate> <channels>".
bool parseSignal(std::istringstream& in, const std::string& folder, BankSound* sound, std::string* error) {
  // A false return may leave *error empty, as when a duration is missing; the caller then reports
  // "bad signal".
  std::string kind;
  in >> kind;
  if (kind == "tone") {
    std::string wave;
    double hertz = 0, ms = 0, gain = 0.5;
    in >> wave >> hertz >> ms;
    // A word that is no number makes the extraction store 0, which would silence the tone, so the
    // default is set again.
    if (!(in >> gain)) gain = 0.5;
    Wave w = Wave::kSine;
    if (wave == "square") w = Wave::kSquare;
    else if (wave == "saw") w = Wave::kSaw;
    else if (wave == "noise") w = Wave::kNoise;
    else if (wave != "sine") {
      *error = "unknown wave " + wave;
      return false;
    }
    sound->samples = MakeTone(w, hertz, framesOf(ms, sound->rate), sound->channels, sound->rate, gain);
    // A missing or unreadable number before it leaves ms at 0, so this one check also catches an
    // incomplete line.
    return ms > 0;
  }
  if (kind == "sweep") {
    double from = 0, to = 0, ms = 0, gain = 0.5;
    in >> from >> to >> ms;
    if (!(in >> gain)) gain = 0.5;
    sound->samples = MakeSweep(from, to, framesOf(ms, sound->rate), sound->channels, sound->rate, gain);
    return ms > 0;
  }
  if (kind == "melody") {
    double ms = 0, gain = 0;
    in >> ms >> gain;
    double hertz = 0;
    // Reads pitches to the end of the line, or to the first word that is no number. A rest is a
    // note with gain 0, so it keeps its full length: at 8000 Hz, "melody 250 0.4 440 0 330" makes
    // three stretches of 2000 frames. If ms or gain could not be read, the loop never runs and the
    // empty result is refused.
    while (in >> hertz) {
      const std::vector<int16_t> note =
          MakeTone(Wave::kSine, hertz, framesOf(ms, sound->rate), sound->channels, sound->rate, hertz > 0 ? gain : 0.0);
      sound->samples.insert(sound->samples.end(), note.begin(), note.end());
    }
    return !sound->samples.empty();
  }
  if (kind == "wav") {
    std::string file;
    in >> file;
    std::vector<uint8_t> bytes;
    if (!readFile(folder + "/" + file, &bytes)) {
      *error = "cannot read " + file;
      return false;
    }
    WavData wav;
    if (!ReadWav(bytes, &wav, error)) return false;
    // Samples are taken as they are, without resampling or mixing channels, so the file must match
    // the rate and channels given on the line.
    if (wav.channels != sound->channels || wav.rate != sound->rate) {
      *error = file + " has another format than the line says";
      return false;
    }
    sound->samples = std::move(wav.samples);
    return true;
  }
  *error = "unknown signal " + kind;
  return false;
}

}  // namespace

// Adds to *source without clearing it, and after a failure the lines read so far remain in it.
bool ParseAudioSource(const std::string& text, const std::string& folder, AudioSource* source, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so that the number in a message matches the source file.
    ++number;
    const size_t hash = line.find('#');
    // The cut comes before any word is read, so a name or file can never contain '#'.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string directive;
    if (!(in >> directive)) continue;
    if (directive == "bank") {
      BankSource bank;
      if (!(in >> bank.file)) return fail("bank needs a file");
      source->banks.push_back(bank);
    } else if (directive == "effects" || directive == "sound") {
      if (source->banks.empty()) return fail(directive + " before any bank");
      // Looked up again for each line, because adding a bank may move the earlier ones in memory.
      std::vector<BankSound>& sounds = source->banks.back().sounds;
      if (directive == "effects") {
        std::string codecWord;
        int rate = 0;
        mixer::Codec codec;
        if (!(in >> codecWord >> rate) || !parseCodec(codecWord, &codec)) return fail("effects <pcm|vorbis> <rate>");
        const std::vector<std::string> names = StandardEffectNames();
        // The pitch rises 7 Hz per effect and every third one is square: effect 0 is square at 220
        // Hz, effect 1 sine at 227, effect 3 square at 241.
        for (size_t i = 0; i < names.size(); ++i) {
          BankSound sound;
          sound.name = names[i];
          sound.codec = codec;
          sound.rate = rate;
          sound.channels = 1;
          // Each effect its own pitch, 450 ms long: every sync-point delay falls inside it.
          sound.samples = MakeTone(i % 3 == 0 ? Wave::kSquare : Wave::kSine, 220.0 + 7.0 * static_cast<double>(i),
                                   framesOf(450, rate), 1, rate, 0.3);
          sounds.push_back(std::move(sound));
        }
        continue;
      }
      BankSound sound;
      std::string codecWord;
      // Reads only the four fixed words; the rest of the line stays in the stream for parseSignal,
      // which needs the rate and channels set here.
      if (!(in >> sound.name >> codecWord >> sound.rate >> sound.channels) || !parseCodec(codecWord, &sound.codec)) {
        return fail("sound <name> <pcm|vorbis> <rate> <channels> <signal...>");
      }
      std::string why;
      if (!parseSignal(in, folder, &sound, &why)) return fail(why.empty() ? "bad signal" : why);
      sounds.push_back(std::move(sound));
    } else if (directive == "mapping") {
      // A later mapping line replaces the file name of an earlier one. Map and empty lines may
      // stand before or after it, since the records are kept apart.
      if (!(in >> source->mappingFile)) return fail("mapping needs a file");
    } else if (directive == "map" || directive == "empty") {
      MappingRecord record;
      if (!(in >> record.number)) return fail(directive + " needs a number");
      if (directive == "empty") {
        record.emptySlot = true;
      } else if (!(in >> record.name >> record.classicEffect)) {
        return fail("map <number> <name> <0|1>");
      }
      source->mapping.push_back(record);
    } else {
      return fail("unknown directive " + directive);
    }
  }
  return true;
}

bool WriteAudioSource(const AudioSource& source, const std::string& outputFolder, std::string* error) {
  namespace fs = std::filesystem;
  // Replaces an existing file. The error code of create_directories is not looked at: if the
  // folder cannot be made, opening the file fails, and the stream check reports that.
  auto write = [&](const std::string& relative, const std::vector<uint8_t>& bytes) {
    const fs::path path = fs::path(outputFolder) / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      *error = "cannot write " + path.string();
      return false;
    }
    return true;
  };
  // Banks are encoded and written one after another, so a failure leaves the files of the earlier
  // banks on disk.
  for (const BankSource& bank : source.banks) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!WriteBank(bank.sounds, &bytes, &why)) {
      *error = bank.file + ": " + why;
      return false;
    }
    if (!write(bank.file, bytes)) return false;
  }
  // Map and empty records reach a file only when a mapping line has named one.
  if (!source.mappingFile.empty()) {
    std::vector<uint8_t> bytes;
    if (!WriteMapping(source.mapping, &bytes, error)) return false;
    if (!write(source.mappingFile, bytes)) return false;
  }
  return true;
}

}  // namespace audiotools
