/*
 * Turns the text of an audio design-data source into a tree of records, the tree into blob bytes,
 * and a blob's records back into a tree. All three directions walk the kRecords table, which gives
 * the kind of every field, so a tree's fields line up by index with the fields of its record type.
 * Parser pulls one token at a time from Tokenizer and recurses into nested records. Writer lays
 * out all records first and the texts after them, joining them with offsets counted from the field
 * that holds the offset.
 */
#include "tools/audio/audio_data_writer.h"

#include <cctype>
#include <cstdlib>

#include "runtime/byte_order.h"

using audiodata::Field;
using audiodata::kRecords;
using audiodata::Record;

namespace audiotools {

// Comparing records recurses through the DataRecord operator below. hasText counts on its own, so
// an empty text "" differs from no text at all.
bool operator==(const DataField& a, const DataField& b) {
  return a.value == b.value && a.hasText == b.hasText && a.text == b.text && a.records == b.records;
}

bool operator==(const DataRecord& a, const DataRecord& b) { return a.type == b.type && a.fields == b.fields; }

// The type indexes kRecords, so it must be a real one and not kRecordCount. Parser and
// ReadAudioData index the fields without a check and rely on this size.
DataRecord EmptyRecord(Record type) {
  DataRecord record;
  record.type = type;
  record.fields.resize(static_cast<size_t>(kRecords[type].fieldCount));
  return record;
}

// ---- parsing

namespace {

struct Token {
  enum Kind { kWord, kText, kOpen, kClose, kEnd } kind = kEnd;
  std::string text;
  int line = 1;
};

// Keeps a reference to the source text, which must outlive it. Each call to Next skips blanks and
// comments, then consumes exactly one token; past the end it keeps answering kEnd.
class Tokenizer {
 public:
  explicit Tokenizer(const std::string& text) : text_(text) {}

  bool Next(Token* token, std::string* error) {
    SkipBlanks();
    token->line = line_;
    token->text.clear();
    if (at_ >= text_.size()) {
      token->kind = Token::kEnd;
      return true;
    }
    const char c = text_[at_];
    if (c == '{' || c == '}') {
      token->kind = c == '{' ? Token::kOpen : Token::kClose;
      ++at_;
      return true;
    }
    if (c == '"') {
      token->kind = Token::kText;
      for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
        if (text_[at_] == '\n') break;
        if (text_[at_] == '\\' && at_ + 1 < text_.size() && (text_[at_ + 1] == '"' || text_[at_ + 1] == '\\')) ++at_;
        token->text += text_[at_];
      }
      if (at_ >= text_.size() || text_[at_] != '"') {
        *error = "line " + std::to_string(line_) + ": text without its closing quote";
        return false;
      }
      ++at_;
      return true;
    }
    // SkipBlanks has already passed blanks and '#', and braces and quotes were handled above, so a
    // word takes at least one character and the tokenizer always moves on. A word also ends
    // without a blank: 7} gives the word 7 and then the brace.
    token->kind = Token::kWord;
    while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) && text_[at_] != '{' &&
           text_[at_] != '}' && text_[at_] != '"' && text_[at_] != '#') {
      token->text += text_[at_++];
    }
    return true;
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      // Stops on the line break rather than after it, so that the next pass counts the line.
      if (c == '#') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (c == '\n') ++line_;
        ++at_;
      } else {
        return;
      }
    }
  }

  const std::string& text_;
  size_t at_ = 0;
  int line_ = 1;
};

// Leaves *record alone when no keyword matches; ParseFile presets kRecordCount to notice that.
bool recordOfKeyword(const std::string& word, Record* record) {
  for (int r = 0; r < audiodata::kRecordCount; ++r) {
    if (word == kRecords[r].keyword) {
      *record = static_cast<Record>(r);
      return true;
    }
  }
  return false;
}

// A 32-bit value: decimal (a leading minus wraps to two's complement) or 0x hex.
bool parseValue(const std::string& word, uint32_t* value) {
  if (word.empty()) return false;
  const bool negative = word[0] == '-';
  const std::string digits = negative ? word.substr(1) : word;
  // A bare "0x" is too short to count as hex; it is read as decimal, stops at the x and is refused
  // below.
  const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  if (digits.empty() || (hex && negative)) return false;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
  // strtoull would itself skip blanks and accept a sign, so the first digit is checked as well:
  // "--5" leaves "-5" here and is refused.
  if (end == nullptr || *end != 0 || !std::isxdigit(static_cast<unsigned char>(digits[hex ? 2 : 0]))) return false;
  // A minus allows magnitudes up to 0x80000000, so -2147483648 is the lowest value and -1 becomes
  // 0xFFFFFFFF. Numbers too long for strtoull come back as its maximum and fail here too.
  if (parsed > (negative ? 0x80000000ull : 0xFFFFFFFFull)) return false;
  *value = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(parsed)) : static_cast<uint32_t>(parsed);
  return true;
}

// Recursive descent with one token of lookahead in token_. When Advance fails, the tokenizer has
// already written the message, so callers return false without calling Fail.
class Parser {
 public:
  Parser(const std::string& text, std::string* error) : tokens_(text), error_(error) {}

  bool ParseFile(audiodata::Kind* kind, DataRecord* root) {
    if (!Advance()) return false;
    if (token_.kind != Token::kWord) return Fail("the source must start with settings, wavebank or soundbank");
    // An unknown word leaves kRecordCount here, so it ends in the same refusal as a known keyword
    // that is no header, such as wave.
    Record header = audiodata::kRecordCount;
    recordOfKeyword(token_.text, &header);
    if (header == audiodata::kSettingsHeader) {
      *kind = audiodata::Kind::kSettings;
    } else if (header == audiodata::kWaveBankHeader) {
      *kind = audiodata::Kind::kWaveBank;
    } else if (header == audiodata::kSoundBankHeader) {
      *kind = audiodata::Kind::kSoundBank;
    } else {
      return Fail("the source must start with settings, wavebank or soundbank, not \"" + token_.text + "\"");
    }
    if (!ParseRecord(header, root)) return false;
    if (token_.kind != Token::kEnd) return Fail("one blob per source: nothing may follow its header record");
    return true;
  }

 private:
  // token_ is the record's keyword; leaves token_ at the first token after the record.
  bool ParseRecord(Record type, DataRecord* record) {
    *record = EmptyRecord(type);
    const audiodata::RecordSpec& spec = kRecords[type];
    // Value and text fields follow the keyword in table order, while arrays wait for the braces.
    // The field number in the messages counts the arrays too, being the table index plus one.
    for (int i = 0; i < spec.fieldCount; ++i) {
      if (spec.fields[i].kind == Field::kArray) continue;
      if (!Advance()) return false;
      DataField& field = record->fields[static_cast<size_t>(i)];
      if (spec.fields[i].kind == Field::kValue) {
        if (token_.kind != Token::kWord || !parseValue(token_.text, &field.value)) {
          return Fail(std::string(spec.keyword) + ": field " + std::to_string(i + 1) + " must be a 32-bit number");
        }
      } else if (token_.kind == Token::kText) {
        field.hasText = true;
        field.text = token_.text;
      } else if (token_.kind != Token::kWord || token_.text != "-") {
        return Fail(std::string(spec.keyword) + ": field " + std::to_string(i + 1) + " must be a \"text\" or -");
      }
    }
    if (!Advance()) return false;
    // Without an opening brace the record is complete, and token_ is already the first token after
    // it, as the caller expects.
    if (token_.kind != Token::kOpen) return true;
    if (!Advance()) return false;
    while (token_.kind == Token::kWord) {
      Record child = audiodata::kRecordCount;
      int arrayField = -1;
      if (recordOfKeyword(token_.text, &child)) {
        // The keyword alone picks the array, so children of different types may be mixed in the
        // source. Order is kept only within each array.
        for (int i = 0; i < spec.fieldCount; ++i) {
          if (spec.fields[i].kind == Field::kArray && spec.fields[i].element == child) arrayField = i;
        }
      }
      if (arrayField < 0) return Fail(std::string(spec.keyword) + " holds no \"" + token_.text + "\" records");
      std::vector<DataRecord>& list = record->fields[static_cast<size_t>(arrayField)].records;
      // The child is parsed in place. The recursion touches only that child's own fields, so the
      // references to list and its last element stay valid meanwhile.
      list.emplace_back();
      if (!ParseRecord(child, &list.back())) return false;
    }
    if (token_.kind != Token::kClose) return Fail(std::string(spec.keyword) + ": a record keyword or } expected");
    return Advance();
  }

  bool Advance() { return tokens_.Next(&token_, error_); }

  bool Fail(const std::string& what) {
    *error_ = "line " + std::to_string(token_.line) + ": " + what;
    return false;
  }

  Tokenizer tokens_;
  Token token_;
  std::string* error_;
};

}  // namespace

bool ParseAudioData(const std::string& text, audiodata::Kind* kind, DataRecord* root, std::string* error) {
  return Parser(text, error).ParseFile(kind, root);
}

// ---- writing

namespace {

// Serves one Write call. texts_ points into the tree being written, so the tree must stay
// unchanged until Write returns.
class Writer {
 public:
  Writer(std::vector<uint8_t>* out, std::string* error) : out_(out), error_(error) {}

  bool Write(const DataRecord& root) {
    out_->clear();
    if (root.type >= audiodata::kRecordCount) return Fail("the root record has no type");
    // resize fills with zeros, so a text field without a text and the offset of an empty array
    // stay 0 without being stored.
    out_->resize(kRecords[root.type].size);
    if (!Place(root, 0)) return false;
    // Texts go in the order Place met their fields. Only now is the end of the records known, so
    // only now can their offsets be filled in.
    for (const PendingText& pending : texts_) {
      const uint64_t at = out_->size();
      out_->insert(out_->end(), pending.text->begin(), pending.text->end());
      out_->push_back(0);
      if (!StoreOffset(pending.fieldAt, at)) return false;
    }
    return true;
  }

 private:
  // fieldAt is an index and not a pointer, because out_ may move its bytes each time it grows.
  struct PendingText {
    uint32_t fieldAt;
    const std::string* text;
  };

  // The bytes at position must already be reserved. An array's whole block is reserved before any
  // of its elements is placed, which keeps the elements side by side while their own arrays land
  // behind the block.
  bool Place(const DataRecord& record, uint32_t position) {
    if (record.type >= audiodata::kRecordCount) return Fail("a record has no type");
    const audiodata::RecordSpec& spec = kRecords[record.type];
    if (record.fields.size() != static_cast<size_t>(spec.fieldCount)) {
      return Fail(std::string(spec.keyword) + ": wrong number of fields");
    }
    for (int i = 0; i < spec.fieldCount; ++i) {
      const DataField& field = record.fields[static_cast<size_t>(i)];
      const uint32_t at = position + audiodata::FieldPosition(record.type, i);
      if (spec.fields[i].kind == Field::kValue) {
        qon::StoreLE32(out_->data() + at, field.value);
      } else if (spec.fields[i].kind == Field::kOffset) {
        if (field.hasText) texts_.push_back(PendingText{at, &field.text});
      } else {
        const Record element = spec.fields[i].element;
        // An array field takes two 32-bit slots: the count, then the offset of the block at at +
        // 4.
        qon::StoreLE32(out_->data() + at, static_cast<uint32_t>(field.records.size()));
        if (field.records.empty()) continue;
        const uint64_t block = out_->size();
        const uint64_t bytes = static_cast<uint64_t>(field.records.size()) * kRecords[element].size;
        if (block + bytes > 0x7FFFFFFFull) return Fail("the blob would pass 2 GB");
        out_->resize(static_cast<size_t>(block + bytes));
        if (!StoreOffset(at + 4, block)) return false;
        for (size_t n = 0; n < field.records.size(); ++n) {
          // The block was sized for the element type, so a record of another type would be written
          // with the wrong layout.
          if (field.records[n].type != element) {
            return Fail(std::string(spec.keyword) + ": an array holds only " + kRecords[element].keyword + " records");
          }
          if (!Place(field.records[n], static_cast<uint32_t>(block + n * kRecords[element].size))) return false;
        }
      }
    }
    return true;
  }

  // The offset is relative to the field's own position. Targets are appended at the end of the
  // blob, behind the field, so a stored offset is above 0 and cannot be taken for "none".
  bool StoreOffset(uint32_t fieldAt, uint64_t target) {
    if (target > 0x7FFFFFFFull) return Fail("the blob would pass 2 GB");
    qon::StoreLE32(out_->data() + fieldAt, static_cast<uint32_t>(static_cast<int64_t>(target) - fieldAt));
    return true;
  }

  bool Fail(const std::string& what) {
    *error_ = what;
    return false;
  }

  std::vector<uint8_t>* out_;
  std::string* error_;
  std::vector<PendingText> texts_;
};

}  // namespace

bool WriteAudioData(const DataRecord& root, std::vector<uint8_t>* out, std::string* error) {
  return Writer(out, error).Write(root);
}

// Rebuilds the tree depth first, copying texts out of the blob. A null text becomes hasText false,
// which keeps "no text" apart from an empty one.
DataRecord ReadAudioData(const AudioDataRecord& record) {
  DataRecord tree = EmptyRecord(record.Type());
  const audiodata::RecordSpec& spec = kRecords[record.Type()];
  for (int i = 0; i < spec.fieldCount; ++i) {
    DataField& field = tree.fields[static_cast<size_t>(i)];
    if (spec.fields[i].kind == Field::kValue) {
      field.value = record.Value(i);
    } else if (spec.fields[i].kind == Field::kOffset) {
      const char* text = record.Text(i);
      field.hasText = text != nullptr;
      if (text != nullptr) field.text = text;
    } else {
      for (uint32_t n = 0; n < record.Count(i); ++n) field.records.push_back(ReadAudioData(record.Element(i, n)));
    }
  }
  return tree;
}

}  // namespace audiotools
