// kav-soundgen: synthesises the music tracks described in content/sound and encodes each as Ogg
// Vorbis (fixed stream serial, so the same description always gives the same bytes).
#include <cstdio>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "common/AtomicFile.h"
#include "soundgen/Synth.h"

namespace {

bool encodeVorbis(const std::vector<float>& samples, int rate, uint32_t serial, std::string* out) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, 0.3f) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "kav-soundgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    ogg_page og;
    auto put = [&](const ogg_page& p) {
        out->append(reinterpret_cast<const char*>(p.header), static_cast<size_t>(p.header_len));
        out->append(reinterpret_cast<const char*>(p.body), static_cast<size_t>(p.body_len));
    };
    while (ogg_stream_flush(&os, &og)) put(og);
    size_t pos = 0;
    const size_t chunk = 1024;
    bool eos = false;
    while (!eos) {
        size_t n = std::min(chunk, samples.size() - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = samples[pos + i];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og)) {
                put(og);
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kav-soundgen <sounds description> <asset folder>\n");
        return 2;
    }
    std::string text, error;
    if (!kavtools::readWholeFile(argv[1], &text)) {
        std::fprintf(stderr, "kav-soundgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<kavtools::TrackSpec> specs;
    if (!kavtools::parseTrackSpecs(text, &specs, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    uint32_t serial = 0x4b415600;
    for (const auto& s : specs) {
        std::vector<float> samples = kavtools::renderTrack(s);
        std::string ogg;
        if (!encodeVorbis(samples, s.sampleRate, serial++, &ogg)) {
            std::fprintf(stderr, "kav-soundgen: the encoder refused %s\n", s.file.c_str());
            return 1;
        }
        if (!kavtools::writeFileAtomically(std::string(argv[2]) + "/" + s.file, ogg, &error)) {
            std::fprintf(stderr, "kav-soundgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
