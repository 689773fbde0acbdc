#pragma once
// The client in manual mode over the small test banks (audio_test_banks.h).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_test_banks.h"
#include "audio/orvel_client_impl.h"

namespace audiotest {

inline int g_room = 255;
inline int testRoom() { return g_room; }

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteClientBanks(folder_);
    g_room = 255;
    SetAudioRoomSource(testRoom);
    client_ = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
    ASSERT_TRUE(client_->Start());
  }
  void TearDown() override {
    client_.reset();
    SetAudioRoomSource(nullptr);
  }
  // Mixes frames and runs the client's tick after each 1,024.
  std::vector<float> Run(uint32_t frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (uint32_t done = 0; done < frames; done += 1024) {
      const uint32_t n = std::min<uint32_t>(1024, frames - done);
      client_->Mixer().Mix(out.data() + static_cast<size_t>(done) * 2, n);
      client_->Update();
    }
    return out;
  }
  // Names of the sounds playing in a group (by path, see OrvelClientImpl::Group).
  std::vector<std::string> Playing(const char* group);

  DataFolder folder_;
  std::unique_ptr<OrvelClientImpl> client_;
};

}  // namespace audiotest
