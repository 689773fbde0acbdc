// Ogg Vorbis encoding through libvorbisenc. The encoder marks the last page
// with the exact sample count, so decoders give back exactly the frames given.
#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <cstring>

#include "tools/audio/bank_writer.h"

namespace audiotools {

namespace {
// Header and body lie in memory owned by libogg that the next page call may reuse, so both are
// copied at once.
void append(std::vector<uint8_t>* bytes, const ogg_page& page) {
  bytes->insert(bytes->end(), page.header, page.header + page.header_len);
  bytes->insert(bytes->end(), page.body, page.body + page.body_len);
}
}  // namespace

// Runs the samples through analysis, packets and pages in one pass, appending each finished page
// to bytes, which is emptied first. Channels must not be zero, and a trailing partial frame is
// dropped.
bool EncodeVorbis(const std::vector<int16_t>& samples, int channels, int rate, float quality,
                  std::vector<uint8_t>* bytes) {
  bytes->clear();
  vorbis_info info;
  vorbis_info_init(&info);
  // At this point only info has been set up, so it is all that needs clearing.
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x5A424E4B);  // any serial number; one stream per sub-sound

  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // Flushing writes the three headers out although their page is not full, so that the audio
  // starts on a fresh page as Vorbis in Ogg requires.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) append(bytes, page);

  const size_t frames = samples.size() / static_cast<size_t>(channels);
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    // 10000 frames go in as 4096, 4096, 1808 and then 0; empty input starts with the 0.
    const size_t chunk = std::min<size_t>(4096, frames - done);
    if (chunk > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
      for (size_t i = 0; i < chunk; ++i) {
        for (int c = 0; c < channels; ++c) {
          // The encoder wants one float array per channel, so the interleaved samples are split up
          // here.
          buffer[c][i] = static_cast<float>(samples[(done + i) * channels + c]) / 32768.0f;
        }
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
      done += chunk;
    } else {
      vorbis_analysis_wrote(&dsp, 0);  // the end of the data
    }
    // One write may complete no block or several, so the blocks are drained before more data goes
    // in.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          append(bytes, page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // After the end of the data no more input comes, so the remaining pages are forced out and the
    // loop is ended even if no page carried the end mark.
    if (chunk == 0 && !ended) {
      while (ogg_stream_flush(&stream, &page) != 0) {
        append(bytes, page);
        if (ogg_page_eos(&page)) ended = true;
      }
      ended = true;
    }
  }
  // Clears in reverse order of setup, as the later states refer to the earlier ones.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return !bytes->empty();
}

}  // namespace audiotools
