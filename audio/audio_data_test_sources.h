#pragma once
// Readable sources of the three audio design-data blobs for the tests: every
// record kind, nested arrays, empty arrays and offsets of no text.

namespace audiotest {

inline constexpr const char* kWaveBankSource = R"(
wavebank "Waves" {
  wave "door_open" 48000 1
  wave "door_close" 22050 0xFFFFFFFF
  wave - 0 -1
}
)";

inline constexpr const char* kSettingsSource = R"(
# four tables; table 3 stays empty
settings {
  table1 "Music" 1 2 "Master"
  table1 "Voice" 3 4 -
  table2 "Duck" 10 20 30
  table4 "Curve" {
    sub "a" 1 2 "b" 3 "c"
    sub - 4 5 - 6 -
  }
  table4 "Flat"
}
)";

inline constexpr const char* kSoundBankSource = R"(
soundbank "Hall" {
  sound "door" "door_open" 7 8 {
    layer 1 2 {
      clip "c0" 1 2 3 "cx" 4 {
        entry "e0" "e1" 5
        entry - "e2" 6
      }
      clip "c1" 0 0 0 - 0
      rec20 "r20" 1 2 3 4
      rec16 "r16" 5 6 7
      pair "p0" "p1"
    }
    layer 3 4
    reference "door_ref"
    reference "door_ref_2"
  }
  sound "key" - 9 10
  group "g" "h" - {
    member "door" 1 2
  }
}
)";

}  // namespace audiotest
