/*
 * Encodes samples pulled from a callback into a complete Ogg Vorbis file in memory. Samples go
 * through the Vorbis analysis into packets, the Ogg stream gathers packets into pages, and each
 * finished page is appended to the result. The three header packets go in before any audio, and
 * the libraries' structures are released in reverse order of dependence at the end.
 */
#include "demo/clips/OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vantaro::clips {

std::vector<uint8_t> EncodeOggVorbis(const OggVorbisFormat& format, size_t frames,
                                     const std::function<float(size_t, int)>& sample) {
  vorbis_info info;
  vorbis_info_init(&info);
  // Only info is set up at this point, so it is all that needs clearing before the throw.
  if (vorbis_encode_init_vbr(&info, format.channels, format.rate, format.quality) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("the Vorbis encoder takes no " + std::to_string(format.channels) + " channels at " +
                             std::to_string(format.rate) + " Hz");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, format.serial);
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  // A Vorbis stream must begin with these three packets in this order. Flushing them afterwards
  // forces their pages out even when not full, so that audio starts on a fresh page.
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  std::vector<uint8_t> out;
  ogg_page page;
  // The page points into memory the stream owns and reuses, so its bytes are copied before the
  // next page is asked for.
  auto put = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  while (ogg_stream_flush(&stream, &page)) put();
  size_t at = 0;
  bool eos = false;
  while (!eos) {
    // With 2400 frames the passes take 1024, 1024 and 352; the fourth finds n == 0 and declares
    // the end of input, which makes the encoder mark its last packet.
    const size_t n = std::min<size_t>(1024, frames - at);
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      // Storage is asked for on each pass because the encoder may move it. It holds one array per
      // channel, not interleaved samples.
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < format.channels; ++c) buffer[c][i] = sample(at + i, c);
      vorbis_analysis_wrote(&dsp, int(n));
      at += n;
    }
    // Blocks overlap and vary in size, so one chunk may complete none or several.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        // Pages come out when enough data has gathered or the last packet is in; the page carrying
        // the end mark stops the outer loop.
        while (ogg_stream_pageout(&stream, &page)) {
          put();
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // The block uses dsp and dsp uses info, so info is cleared last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace vantaro::clips
