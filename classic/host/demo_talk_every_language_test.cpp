// The demo's talk with the butler in every language: each question the ego
// asks and each answer the butler gives reaches the presentation as the
// language's text table words it (the demo's <code>.uitext.txt), the answer
// that wraps on the classic screen ("The garden, sir. It is lovely at dusk.")
// as well as the short ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/demo_language_runs_for_tests.h"
#include "classic/host/headless_host.h"
#include "classic/host/host_hooks.h"
#include "classic/host/running_engine_test_support.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using test_support::RunningEngine;

const classic_builder::ClassicData& DemoData() {
  static const classic_builder::ClassicData data = classic_asm::BuildDemoData(ZEM_DEMO_DIR);
  return data;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A language's text table read from the demo's source ("KEY = text" a line),
// looked up as the program's does: keys match without regard to case.
class DemoTextTable : public IClassicLocalization {
 public:
  explicit DemoTextTable(int language) : language_(language) {
    static const char* const kCodes[] = {"en", "fr", "it", "de", "sp"};
    std::ifstream in(std::string(ZEM_DEMO_DIR) + "/localization/" + kCodes[language] + ".uitext.txt");
    std::string line;
    while (std::getline(in, line)) {
      const size_t sign = line.find(" = ");
      if (line.empty() || line[0] == '#' || sign == std::string::npos) continue;
      texts_.emplace(lower(line.substr(0, sign)), line.substr(sign + 3));
    }
  }
  bool IsLoaded() override { return true; }
  int GetLanguageIndex() override { return language_; }
  const char* Lookup(const char* key, uint8_t* found) override {
    const auto it = key != nullptr ? texts_.find(lower(key)) : texts_.end();
    if (found != nullptr) *found = it != texts_.end() ? 1 : 0;
    return it != texts_.end() ? it->second.c_str() : key;
  }
  const LocalizedSpokenLine* LookupLine(uint32_t, uint16_t) override { return nullptr; }
  // The table's text for an English line; empty when the table lacks it.
  std::string Text(const std::string& english) const {
    const auto it = texts_.find(lower(english));
    return it != texts_.end() ? it->second : std::string();
  }

 private:
  int language_;
  std::map<std::string, std::string> texts_;
};

class TableShell : public HeadlessClassicShell {
 public:
  explicit TableShell(int language) : table(language) { subtitles = 1; }
  IClassicLocalization* GetLocalization() override { return &table; }
  DemoTextTable table;
};

class DemoTalkEveryLanguage : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { SetClassicHostServices({&shell_, nullptr, nullptr}); }
  void TearDown() override { SetClassicHostServices({}); }

  TableShell shell_{GetParam()};
};

// Asks the butler the question of choice verb `choice` (120-122) and collects
// every talk text the presentation is given until the butler has answered.
std::set<std::string> askTheButler(RunningEngine& engine, int choice, const std::string& answer) {
  hostPostKey('t');
  engine.Frames(2);
  hostSetMousePos(236, 100);  // the butler
  vraskState().host.latchedButtons |= 1;
  for (int i = 0; i < 600 && ClassicFrameSnapshot::Latest().DialogChoiceCount() == 0; ++i) engine.Frames(1);
  EXPECT_EQ(ClassicFrameSnapshot::Latest().DialogChoiceCount(), 3) << "the butler's questions are not offered";
  int x = 0, y = 0;
  EXPECT_TRUE(engine.OnEngine([&] {
    const int slot = findVerbSlot(choice, 0);
    x = (verbField(slot, verb_record::kX) + verbField(slot, verb_record::kRight)) / 2;
    y = (verbField(slot, verb_record::kY) + verbField(slot, verb_record::kBottom)) / 2;
  }));
  hostSetMousePos(x, y);
  vraskState().host.latchedButtons |= 1;
  std::set<std::string> said;
  for (int i = 0; i < 1500 && !said.contains(answer); ++i) {
    engine.Frames(1);
    ClassicFrameSnapshot& latest = ClassicFrameSnapshot::Latest();  // the buffers swap at every fill
    for (int t = 0; t < latest.TalkTextCount(); ++t) said.insert(latest.TalkText(t).text);
  }
  return said;
}

TEST_P(DemoTalkEveryLanguage, TheQuestionsAndTheButlersAnswersAreShownInTheTablesWords) {
  const struct {
    int choice;
    const char* question;
    const char* answer;
  } talks[] = {
      {120, "Who are you?", "I am the butler, sir."},
      {121, "What is behind that door?", "The garden, sir. It is lovely at dusk."},  // wraps on the classic screen
      {122, "Goodbye.", "Good day, sir."},
  };
  for (const auto& talk : talks) {
    SCOPED_TRACE(talk.question);
    const std::string question = shell_.table.Text(talk.question);
    const std::string answer = shell_.table.Text(talk.answer);
    ASSERT_FALSE(question.empty()) << "the table lacks the question";
    ASSERT_FALSE(answer.empty()) << "the table lacks the answer";
    RunningEngine engine(DemoData());
    ASSERT_TRUE(engine.started());
    engine.Frames(10);
    const std::set<std::string> said = askTheButler(engine, talk.choice, answer);
    std::string all;
    for (const std::string& text : said) all += "\n  \"" + text + "\"";
    EXPECT_TRUE(said.contains(question)) << "the ego's question; shown:" << all;
    EXPECT_TRUE(said.contains(answer)) << "the butler's answer; shown:" << all;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoTalkEveryLanguage, ::testing::Values(0, 1, 2, 3, 4),
                         test_support::DemoLanguageName);

}  // namespace
}  // namespace vrask
